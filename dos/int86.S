// INT n with a register block, for any n: the call goes through the vector table as INT does
// (flags pushed, interrupts off, far call), so the service returns to us with its iret or its
// retf 2 and its results stand in the registers and flags.
//
//   extern "C" void dos_int86(uint32_t vector, machine::Regs* regs);
//
// Regs: ax bx cx dx si di ds es (words at 0..14), zf at 16, cf at 17.
        .code16
        .section .text.dos_int86, "ax"
        .globl dos_int86
dos_int86:
        pushl   %ebp
        movl    %esp, %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        pushw   %ds
        pushw   %es

        xorw    %ax, %ax
        movw    %ax, %es
        movzbl  8(%ebp), %ebx
        shll    $2, %ebx
        pushl   %es:(%ebx)          // the vector: offset, then segment
        movl    12(%ebp), %eax
        pushl   %eax                // regs, for the results

        movw    2(%eax), %bx
        movw    4(%eax), %cx
        movw    6(%eax), %dx
        movw    8(%eax), %si
        movw    10(%eax), %di
        movw    14(%eax), %es
        pushw   12(%eax)
        movw    0(%eax), %ax
        popw    %ds

        pushfw
        cli
        lcallw  *6(%esp)            // above the flags: regs (4 bytes), then the vector

        pushfw
        pushw   %ds
        pushl   %ebp
        pushw   %cs                 // the program's segment, for its data
        popw    %ds
        movl    8(%esp), %ebp       // regs
        movw    %ax, 0(%ebp)
        movw    %bx, 2(%ebp)
        movw    %cx, 4(%ebp)
        movw    %dx, 6(%ebp)
        movw    %si, 8(%ebp)
        movw    %di, 10(%ebp)
        movw    %es, 14(%ebp)
        movw    4(%esp), %ax        // the service's DS
        movw    %ax, 12(%ebp)
        movw    6(%esp), %ax        // the service's flags
        movb    %al, %bl
        shrb    $6, %bl
        andb    $1, %bl
        movb    %bl, 16(%ebp)       // ZF, bit 6
        andb    $1, %al
        movb    %al, 17(%ebp)       // CF, bit 0
        addl    $16, %esp           // bp, ds, flags, regs, vector

        popw    %es
        popw    %ds
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        retl

        .section .note.GNU-stack, "", @progbits
