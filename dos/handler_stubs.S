// Interrupt entries of the handlers that the program registers. A vector points at a far jump
// in the program's image, which lands on one of these stubs. The stub keeps every register of
// the interrupted code, gives the handler the program's segments and a stack of its own, calls
// it and returns with iret, so the flags of the interrupted code come back.
//
// Slot n: the C++ handler in dos_handler_n, its stack below dos_handler_stack_top_n.
        .code16
        .set    handler_stack_bytes, 1024

        .macro  handler_stub n
        .section .text.dos_handler_stub_\n, "ax"
        .globl  dos_handler_stub_\n
dos_handler_stub_\n:
        pushal
        pushw   %ds
        pushw   %es
        pushw   %fs
        pushw   %gs
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ss, dos_handler_saved_ss_\n
        movl    %esp, dos_handler_saved_esp_\n
        movw    %ax, %ss            // no interrupt comes before the next instruction
        movl    $dos_handler_stack_top_\n, %esp
        cld
        calll   *dos_handler_\n
        movw    dos_handler_saved_ss_\n, %ss
        movl    dos_handler_saved_esp_\n, %esp
        popw    %gs
        popw    %fs
        popw    %es
        popw    %ds
        popal
        iretw

        .section .bss.dos_handler_\n, "aw", @nobits
        .balign 4
        .globl  dos_handler_\n
dos_handler_\n:
        .skip   4
dos_handler_saved_esp_\n:
        .skip   4
dos_handler_saved_ss_\n:
        .skip   2
        .balign 4
        .skip   handler_stack_bytes
dos_handler_stack_top_\n:
        .endm

        handler_stub 0
        handler_stub 1

        .section .note.GNU-stack, "", @progbits
