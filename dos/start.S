// The entry of a DOS executable. DOS starts it with CS:IP and SS:SP from the EXE header and DS
// and ES at the PSP. Until the processor is known to be a 386 only 8086 instructions run here.
        .code16
        .section .text.dos_entry, "ax"
        .globl dos_entry
dos_entry:
        pushw   %cs
        popw    %ds
        // An 8086 or 80186 keeps flag bits 12-15 set whatever is written to them.
        pushfw
        popw    %ax
        movw    %ax, %cx
        andw    $0x0FFF, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        andw    $0xF000, %ax
        cmpw    $0xF000, %ax
        je      no_386
        // An 80286 in real mode keeps them clear.
        orw     $0xF000, %cx
        pushw   %cx
        popfw
        pushfw
        popw    %ax
        testw   $0xF000, %ax
        jz      no_386

        // One segment for code, data and stack, as the compiled code expects.
        cli
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss
        movl    $dos_stack_top, %esp
        // Interrupts on, direction up, the flags the test set cleared again.
        pushl   $0x0202
        popfl
        xorl    %ebp, %ebp
        calll   dos_main
        // dos_main ends the program through DOS and never returns.

no_386:
        movw    $no_386_message, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4C01, %ax
        int     $0x21

        // Data, not code: the offset check reads .text as instructions.
        .section .rodata
no_386_message:
        .ascii  "This program needs an 80386 or later processor.\r\n$"

        .section .note.GNU-stack, "", @progbits
