// A minimal DOS of our own, booted from a floppy in Bochs to run one DOS executable on a CPU
// that enforces real-mode segment limits. It loads the EXE as DOS does (header, load size,
// allocation, relocations, PSP and environment, SS:SP and CS:IP), offers the INT 21h functions
// that the shows call and stops on any other, traps the CPU's faults, types keys from its timer
// hook through the keyboard controller, and reports everything on port E9h as lines that start
// with "@dos ". It leaves what DOS leaves: memory after the program as it was (here a pattern)
// and the high halves of the registers as they were (here junk).
//
// The boot sector loads it to 0060:0000. make_floppy fills in the parameter block below.
        .code16
        .section .text
        .globl _start
_start:
        jmp     start

// The parameter block; its offsets are make_floppy's (tools/bochs/floppy_layout.h).
        .org    0x08
exe_lba:        .word   0       // the EXE's first sector; its bytes follow one another
exe_bytes:      .long   0       // the file's size
max_ticks:      .word   0       // timer ticks after which the run is stopped
fill_pattern:   .long   0       // what memory after the kernel holds when the program starts
high_junk:      .word   0       // the high halves of the 32-bit registers, and FS and GS
key_count:      .word   0
program_path:   .space  16      // "A:\NAME.EXE", for the environment
keys:           .space  4 * 128 // each: timer tick (word), scan code (byte), unused (byte)

// Where the program goes: the environment, then its PSP, then the load module.
        .set    ENV_SEG, 0x0400
        .set    PSP_SEG, 0x0410
        .set    LOAD_SEG, 0x0420
        .set    KERNEL_SEG, 0x0060

start:
        cli
        movw    $KERNEL_SEG, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss
        movw    $stack_top, %sp
        sti
        cld
        movb    %dl, drive
        movw    $m_started, %si
        call    puts
        call    read_header
        call    place_program
        call    fill_memory
        call    write_environment
        call    write_psp
        call    load_module
        call    relocate
        call    install_vectors
        jmp     start_program

// ---------------------------------------------------------------------------------------------
// Reporting on port E9h.

put_char:
        outb    %al, $0xE9
        ret

// The NUL-ended text at DS:SI.
puts:
        pushw   %ax
        pushw   %si
1:      lodsb
        testb   %al, %al
        jz      2f
        outb    %al, $0xE9
        jmp     1b
2:      popw    %si
        popw    %ax
        ret

put_hex8:
        pushw   %ax
        shrb    $4, %al
        call    put_nibble
        popw    %ax
        pushw   %ax
        andb    $0x0F, %al
        call    put_nibble
        popw    %ax
        ret

put_nibble:
        addb    $'0', %al
        cmpb    $'9', %al
        jbe     1f
        addb    $'A' - '0' - 10, %al
1:      outb    %al, $0xE9
        ret

put_hex16:
        xchgb   %al, %ah
        call    put_hex8
        xchgb   %al, %ah
        jmp     put_hex8

put_hex32:
        roll    $16, %eax
        call    put_hex16
        roll    $16, %eax
        jmp     put_hex16

put_newline:
        pushw   %ax
        movb    $'\n', %al
        outb    %al, $0xE9
        popw    %ax
        ret

// Ends the run: Bochs powers off on "Shutdown" written to port 8900h.
shutdown:
        cli
        movw    $0x8900, %dx
        movw    $m_shutdown, %si
1:      lodsb
        testb   %al, %al
        jz      2f
        outb    %al, %dx
        jmp     1b
2:      hlt
        jmp     2b

// Stops the run with the message at SI (of the kernel's segment).
stop:
        movw    $KERNEL_SEG, %ax
        movw    %ax, %ds
        pushw   %si
        movw    $m_stop, %si
        call    puts
        popw    %si
        call    puts
        call    put_newline
        jmp     shutdown

// ---------------------------------------------------------------------------------------------
// Reading the EXE from the floppy.

// Reads sector EAX of the floppy into sector_buffer, unless it holds it already.
read_sector:
        cmpl    cached_sector, %eax
        je      9f
        pushal
        pushw   %es
        movl    %eax, cached_sector
        movw    $3, %di
1:      movl    cached_sector, %eax
        xorw    %dx, %dx
        movw    $18, %cx
        divw    %cx                     // AX = track, DX = sector - 1
        movb    %dl, %cl
        incb    %cl
        movb    %al, %dh
        andb    $1, %dh
        shrw    $1, %ax
        movb    %al, %ch
        movb    drive, %dl
        movw    %ds, %ax
        movw    %ax, %es
        movw    $sector_buffer, %bx
        movw    $0x0201, %ax
        int     $0x13
        jnc     2f
        xorb    %ah, %ah
        int     $0x13
        decw    %di
        jnz     1b
        movw    $m_disk, %si
        jmp     stop
2:      popw    %es
        popal
9:      ret

// AL = the byte at offset EAX of the file.
file_byte:
        pushl   %ebx
        movl    %eax, %ebx
        shrl    $9, %eax
        addl    exe_first_sector, %eax
        call    read_sector
        andw    $511, %bx
        movb    sector_buffer(%bx), %al
        popl    %ebx
        ret

// AX = the word at offset EAX of the file.
file_word:
        pushl   %ebx
        movl    %eax, %ebx
        call    file_byte
        xchgl   %eax, %ebx              // BL = the low byte
        incl    %eax
        call    file_byte
        movb    %al, %ah
        movb    %bl, %al
        popl    %ebx
        ret

// Copies copy_remaining bytes of the file from copy_position on to ES:DI (DI below 16).
copy_from_file:
1:      cmpl    $0, copy_remaining
        je      9f
        movl    copy_position, %eax
        shrl    $9, %eax
        addl    exe_first_sector, %eax
        call    read_sector
        movl    copy_position, %esi
        andl    $511, %esi
        movl    $512, %ecx
        subl    %esi, %ecx
        cmpl    copy_remaining, %ecx
        jbe     2f
        movl    copy_remaining, %ecx
2:      addl    %ecx, copy_position
        subl    %ecx, copy_remaining
        addw    $sector_buffer, %si
        rep movsb
        movw    %di, %ax
        shrw    $4, %ax
        movw    %es, %bx
        addw    %ax, %bx
        movw    %bx, %es
        andw    $15, %di
        jmp     1b
9:      ret

// ---------------------------------------------------------------------------------------------
// Loading.

read_header:
        movzwl  exe_lba, %eax
        movl    %eax, exe_first_sector
        xorl    %eax, %eax
        call    file_word
        cmpw    $0x5A4D, %ax            // "MZ"
        je      1f
        cmpw    $0x4D5A, %ax            // "ZM"
        je      1f
        movw    $m_not_exe, %si
        jmp     stop
1:      movw    $header, %di
        movl    $2, %eax
2:      pushl   %eax
        call    file_word
        movw    %ax, (%di)
        popl    %eax
        addl    $2, %eax
        addw    $2, %di
        cmpl    $0x18, %eax
        jbe     2b
        // The bytes of the pages, less what the last page leaves unused.
        movzwl  h_pages, %eax
        shll    $9, %eax
        movzwl  h_last_page_bytes, %ebx
        testw   %bx, %bx
        jz      3f
        subl    $512, %eax
        addl    %ebx, %eax
3:      cmpl    exe_bytes, %eax
        jbe     4f
        movw    $m_short_file, %si
        jmp     stop
4:      movzwl  h_header_paragraphs, %ebx
        shll    $4, %ebx
        subl    %ebx, %eax
        jae     5f
        movw    $m_short_file, %si
        jmp     stop
5:      movl    %eax, load_bytes
        addl    $15, %eax
        shrl    $4, %eax
        movw    %ax, load_paragraphs
        ret

// The memory block from the PSP to the top of conventional memory is the program's, as DOS
// gives it: at least the load module and the minimum allocation, at most as much more as the
// maximum allocation asks. An EXE that asks for neither is loaded at the top of the block.
place_program:
        pushw   %es
        xorw    %ax, %ax
        movw    %ax, %es
        movw    %es:0x413, %ax          // conventional memory in KB
        popw    %es
        shlw    $6, %ax
        movw    %ax, memory_top
        movw    $PSP_SEG, psp_segment
        movw    $LOAD_SEG, load_segment
        movzwl  memory_top, %ecx
        subl    $PSP_SEG, %ecx          // paragraphs free for the program
        movzwl  load_paragraphs, %eax
        addl    $0x10, %eax
        movzwl  h_min_alloc, %ebx
        addl    %eax, %ebx
        cmpl    %ecx, %ebx
        jbe     1f
        movw    $m_no_memory, %si
        jmp     stop
1:      movzwl  h_max_alloc, %ebx
        addl    %eax, %ebx
        cmpl    %ecx, %ebx
        jbe     2f
        movl    %ecx, %ebx
2:      movw    h_min_alloc, %ax
        orw     h_max_alloc, %ax
        jnz     3f
        movl    %ecx, %ebx              // load high: the whole block, the module at its top
        movw    memory_top, %ax
        subw    load_paragraphs, %ax
        movw    %ax, load_segment
        movw    $m_load_high, %si
        call    puts
3:      addw    $PSP_SEG, %bx
        movw    %bx, block_end
        movw    $m_load, %si
        call    puts
        movw    load_segment, %ax
        call    put_hex16
        movw    $m_bytes, %si
        call    puts
        movl    load_bytes, %eax
        call    put_hex32
        movw    $m_alloc, %si
        call    puts
        movw    h_min_alloc, %ax
        call    put_hex16
        movb    $' ', %al
        call    put_char
        movw    h_max_alloc, %ax
        call    put_hex16
        movw    $m_block, %si
        call    puts
        movw    $PSP_SEG, %ax
        call    put_hex16
        movb    $'-', %al
        call    put_char
        movw    block_end, %ax
        call    put_hex16
        movw    $m_entry, %si
        call    puts
        movw    h_cs, %ax
        call    put_hex16
        movb    $':', %al
        call    put_char
        movw    h_ip, %ax
        call    put_hex16
        movw    $m_stack, %si
        call    puts
        movw    h_ss, %ax
        call    put_hex16
        movb    $':', %al
        call    put_char
        movw    h_sp, %ax
        call    put_hex16
        call    put_newline
        ret

// Everything from the environment to the top of conventional memory gets the pattern: what a
// program finds where DOS put nothing.
fill_memory:
        pushw   %es
        movw    $ENV_SEG, %bx
1:      cmpw    memory_top, %bx
        jae     3f
        movw    %bx, %es
        xorw    %di, %di
        movw    memory_top, %cx
        subw    %bx, %cx
        cmpw    $0x0800, %cx            // 32 KB at a time
        jbe     2f
        movw    $0x0800, %cx
2:      addw    %cx, %bx
        shlw    $2, %cx                 // doublewords
        movl    fill_pattern, %eax
        rep stosl
        jmp     1b
3:      popw    %es
        ret

write_environment:
        pushw   %es
        movw    $ENV_SEG, %ax
        movw    %ax, %es
        xorw    %di, %di
        movw    $environment, %si
        movw    $environment_end - environment, %cx
        rep movsb
        movw    $program_path, %si
        movw    $16, %cx
        rep movsb
        popw    %es
        ret

write_psp:
        pushw   %es
        movw    $PSP_SEG, %ax
        movw    %ax, %es
        xorw    %di, %di
        xorw    %ax, %ax
        movw    $128, %cx
        rep stosw
        movw    $0x20CD, %es:0x00       // INT 20h
        movw    block_end, %ax
        movw    %ax, %es:0x02           // the first paragraph after the program's memory
        // The terminate, Ctrl-Break and critical-error vectors as they stand.
        pushw   %ds
        xorw    %si, %si
        movw    %si, %ds
        movw    $0x22 * 4, %si
        movw    $0x0A, %di
        movw    $6, %cx
        rep movsw
        popw    %ds
        movw    $PSP_SEG, %es:0x16      // its own parent, as the shell's
        // The handle table: standard input, output and error on the console, auxiliary, printer.
        movw    $0x18, %di
        movl    $0x00010101, %eax
        stosl
        movb    $0x02, %al
        stosb
        movb    $0xFF, %al
        movw    $15, %cx
        rep stosb
        movw    $ENV_SEG, %es:0x2C
        movw    $20, %es:0x32
        movw    $0x18, %es:0x34
        movw    $PSP_SEG, %es:0x36
        movw    $0x21CD, %es:0x50       // INT 21h, RETF
        movb    $0xCB, %es:0x52
        // Two empty FCBs and an empty command tail.
        movw    $0x5D, %di
        movb    $' ', %al
        movw    $11, %cx
        rep stosb
        movw    $0x6D, %di
        movw    $11, %cx
        rep stosb
        movb    $0x0D, %es:0x81
        popw    %es
        ret

load_module:
        pushw   %es
        movzwl  h_header_paragraphs, %eax
        shll    $4, %eax
        movl    %eax, copy_position
        movl    load_bytes, %eax
        movl    %eax, copy_remaining
        movw    load_segment, %ax
        movw    %ax, %es
        xorw    %di, %di
        call    copy_from_file
        popw    %es
        ret

// Each relocation names a word of the module that gets the load segment added.
relocate:
        pushw   %es
        movw    h_relocations, %cx
        movzwl  h_relocation_table, %eax
1:      jcxz    2f
        pushl   %eax
        call    file_word
        movw    %ax, %di
        popl    %eax
        pushl   %eax
        addl    $2, %eax
        call    file_word
        addw    load_segment, %ax
        movw    %ax, %es
        movw    load_segment, %ax
        addw    %ax, %es:(%di)
        popl    %eax
        addl    $4, %eax
        decw    %cx
        jmp     1b
2:      popw    %es
        ret

// INT 20h, INT 21h, the fault vectors and the timer hook; then the table as the program gets it,
// to find at its end what it left changed.
install_vectors:
        pushw   %es
        xorw    %ax, %ax
        movw    %ax, %es
        cli
        movl    %es:0x08 * 4, %eax
        movl    %eax, old_timer
        movw    $vector_list, %si
1:      lodsw
        cmpw    $0xFFFF, %ax
        je      2f
        movw    %ax, %di
        shlw    $2, %di
        lodsw
        movw    %ax, %es:(%di)
        movw    $KERNEL_SEG, %es:2(%di)
        jmp     1b
2:      sti
        pushw   %ds
        movw    %es, %ax
        movw    %ax, %ds
        movw    $KERNEL_SEG, %ax
        movw    %ax, %es
        xorw    %si, %si
        movw    $vectors_at_start, %di
        movw    $512, %cx
        rep movsw
        popw    %ds
        popw    %es
        ret

// DS and ES at the PSP, SS:SP and CS:IP from the header, interrupts on, direction up, the
// registers' low halves as DOS leaves them (AX the drive check, CX 00FFh, DX the PSP, SI the IP,
// DI the SP, BP 091Ch) and their high halves, FS and GS junk.
start_program:
        movw    load_segment, %ax
        addw    %ax, h_ss
        addw    %ax, h_cs
        movw    high_junk, %ax
        shll    $16, %eax
        movw    h_sp, %ax
        movl    %eax, entry_esp
        movw    $m_running, %si
        call    puts
        movw    high_junk, %ax
        shll    $16, %eax
        movl    %eax, %ebx
        movl    %eax, %ecx
        movw    $0x00FF, %cx
        movl    %eax, %edx
        movw    $PSP_SEG, %dx
        movl    %eax, %esi
        movw    h_ip, %si
        movl    %eax, %edi
        movw    h_sp, %di
        movl    %eax, %ebp
        movw    $0x091C, %bp
        cli
        movw    %cs:high_junk, %fs
        movw    %cs:high_junk, %gs
        movw    %cs:h_ss, %ss
        movl    %cs:entry_esp, %esp
        movw    $PSP_SEG, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %cs:high_junk, %ax
        shll    $16, %eax
        sti
        ljmp    *%cs:h_ip

// ---------------------------------------------------------------------------------------------
// DOS services.

int21:
        cmpb    $0x09, %ah
        je      print_dollar
        cmpb    $0x25, %ah
        je      set_vector
        cmpb    $0x35, %ah
        je      get_vector
        cmpb    $0x4C, %ah
        je      terminate
        // Any other function stops the run, named with the place of its INT.
        movb    %ah, %cs:stopped_function
        movw    %sp, %bp
        movw    (%bp), %ax
        movw    %ax, %cs:fault_ip
        movw    2(%bp), %ax
        movw    %ax, %cs:fault_cs
        call    kernel_stack
        movw    $m_unknown, %si
        call    puts
        movb    stopped_function, %al
        call    put_hex8
        movw    $m_returning_to, %si
        call    puts
        call    put_fault_place
        jmp     shutdown

// AH=09h: the text at DS:DX up to "$", through the video BIOS's teletype as the console does.
print_dollar:
        pushal
        cld
        movw    %dx, %si
1:      lodsb
        cmpb    $'$', %al
        je      2f
        movb    $0x0E, %ah
        movw    $0x0007, %bx
        int     $0x10
        jmp     1b
2:      popal
        movb    $'$', %al
        iret

// AH=25h: vector AL gets DS:DX.
set_vector:
        pushw   %es
        pushw   %bx
        xorw    %bx, %bx
        movw    %bx, %es
        movb    %al, %bl
        shlw    $2, %bx
        movw    %dx, %es:(%bx)
        movw    %ds, %es:2(%bx)
        popw    %bx
        popw    %es
        iret

// AH=35h: ES:BX gets vector AL.
get_vector:
        xorw    %bx, %bx
        movw    %bx, %es
        movb    %al, %bl
        shlw    $2, %bx
        lesw    %es:(%bx), %bx
        iret

int20:
        xorb    %al, %al
// AH=4Ch: the end, with exit code AL: the vectors that the program left pointing into its own
// memory, the exit code and the text screen.
terminate:
        movb    %al, %cs:exit_code
        call    kernel_stack
        call    check_vectors
        movw    $m_ticks, %si
        call    puts
        movl    ticks, %eax
        call    put_hex32
        call    put_newline
        call    dump_screen
        movw    $m_exit, %si
        call    puts
        movb    exit_code, %al
        call    put_hex8
        call    put_newline
        jmp     shutdown

// From a handler of the program's: the kernel's own segments and stack, interrupts off. The
// caller's return address goes along.
kernel_stack:
        cli
        popw    %cs:return_address
        movw    $KERNEL_SEG, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss
        movw    $stack_top, %sp
        cld
        jmp     *return_address

check_vectors:
        pushw   %es
        xorw    %ax, %ax
        movw    %ax, %es
        xorl    %ebx, %ebx
1:      movl    %es:(,%ebx,4), %eax
        cmpl    vectors_at_start(,%ebx,4), %eax
        je      2f
        roll    $16, %eax               // the segment in AX
        cmpw    psp_segment, %ax
        jb      2f
        cmpw    block_end, %ax
        jae     2f
        movw    $m_vector, %si
        call    puts
        pushw   %ax
        movb    %bl, %al
        call    put_hex8
        movw    $m_left_at, %si
        call    puts
        popw    %ax
        call    put_hex16
        movb    $':', %al
        call    put_char
        movw    %es:(,%ebx,4), %ax
        call    put_hex16
        call    put_newline
2:      incw    %bx
        cmpw    $256, %bx
        jb      1b
        popw    %es
        ret

// B800:0000 (4,000 bytes), then the BIOS's video mode, cursor column and row, cursor end and
// start lines: the layout of tools/dosbox/scrdump.S's file.
dump_screen:
        movw    $m_screen, %si
        call    puts
        pushw   %ds
        movw    $0xB800, %ax
        movw    %ax, %ds
        xorw    %si, %si
        movw    $4000, %cx
1:      lodsb
        call    put_hex8
        loop    1b
        xorw    %ax, %ax
        movw    %ax, %ds
        movb    0x449, %al
        call    put_hex8
        movb    0x450, %al
        call    put_hex8
        movb    0x451, %al
        call    put_hex8
        movb    0x460, %al
        call    put_hex8
        movb    0x461, %al
        call    put_hex8
        popw    %ds
        jmp     put_newline

// ---------------------------------------------------------------------------------------------
// The timer hook: the due key goes to the keyboard controller, whose command D2h puts a byte in
// its output buffer as if the keyboard had sent it and raises IRQ 1; then the BIOS's handler.
timer:
        pushw   %ds
        pushal
        movw    %cs, %ax
        movw    %ax, %ds
        movw    next_key, %bx
        cmpw    key_count, %bx
        jae     2f
        shlw    $2, %bx
        movw    keys(%bx), %ax
        cmpw    ticks, %ax
        ja      2f
        inb     $0x64, %al
        testb   $0x03, %al              // a byte not yet read, or a command not yet taken
        jnz     2f
        movb    $0xD2, %al
        outb    %al, $0x64
1:      inb     $0x64, %al
        testb   $0x02, %al
        jnz     1b
        movb    keys + 2(%bx), %al
        outb    %al, $0x60
        incw    next_key
2:      incl    ticks
        movw    max_ticks, %ax
        cmpw    %ax, ticks
        jb      3f
        // The run has gone on too long: where the program was.
        movw    %sp, %bp
        movw    34(%bp), %ax
        movw    %ax, fault_ip
        movw    36(%bp), %ax
        movw    %ax, fault_cs
        call    kernel_stack
        movw    $m_timeout, %si
        call    puts
        call    put_fault_place
        call    dump_screen
        jmp     shutdown
3:      popal
        popw    %ds
        ljmp    *%cs:old_timer

// ---------------------------------------------------------------------------------------------
// Faults: division, invalid opcode, stack fault, general protection (an offset past FFFFh).
// Vectors 0Ch and 0Dh are also IRQ 4 and 5: the interrupt controller's in-service register
// tells the two apart.

trap_00:
        pushw   $0x00
        jmp     trap
trap_06:
        pushw   $0x06
        jmp     trap
trap_0c:
        pushw   $0x0C
        jmp     trap_or_irq
trap_0d:
        pushw   $0x0D
trap_or_irq:
        pushw   %ax
        pushw   %cx
        pushw   %bp
        movw    %sp, %bp
        movb    $0x0B, %al              // OCW3: read the in-service register
        outb    %al, $0x20
        inb     $0x20, %al
        movb    %al, %ah
        movb    $0x0A, %al              // back to the request register
        outb    %al, $0x20
        movb    6(%bp), %cl
        subb    $8, %cl
        shrb    %cl, %ah
        testb   $1, %ah
        popw    %bp
        popw    %cx
        jz      1f
        // A stray IRQ: ended as the BIOS ends one.
        movb    $0x20, %al
        outb    %al, $0x20
        popw    %ax
        addw    $2, %sp
        iret
1:      popw    %ax
trap:
        // The faulting instruction's CS:IP is on the stack, above the vector.
        movl    %eax, %cs:fault_eax
        pushw   %bp
        movw    %sp, %bp
        movw    2(%bp), %ax
        movb    %al, %cs:fault_vector
        movw    4(%bp), %ax
        movw    %ax, %cs:fault_ip
        movw    6(%bp), %ax
        movw    %ax, %cs:fault_cs
        popw    %bp
        movl    %ebx, %cs:fault_ebx
        movl    %ecx, %cs:fault_ecx
        movl    %edx, %cs:fault_edx
        movl    %esi, %cs:fault_esi
        movl    %edi, %cs:fault_edi
        movl    %ebp, %cs:fault_ebp
        movw    %ds, %cs:fault_ds
        movw    %es, %cs:fault_es
        movw    %fs, %cs:fault_fs
        movw    %gs, %cs:fault_gs
        movw    %ss, %cs:fault_ss
        movw    %sp, %ax
        addw    $8, %ax                 // before the fault: the vector and the interrupt's words
        movw    %ax, %cs:fault_sp
        call    kernel_stack
        movw    $m_trap, %si
        call    puts
        movb    fault_vector, %al
        call    put_hex8
        movw    $m_at, %si
        call    puts
        call    put_fault_place
        movw    $register_names, %si
        movw    $fault_eax, %di
1:      call    puts
        movl    (%di), %eax
        call    put_hex32
        addw    $4, %di
2:      lodsb
        testb   %al, %al
        jnz     2b
        cmpw    $fault_ds, %di
        jb      1b
3:      call    puts
        movw    (%di), %ax
        call    put_hex16
        addw    $2, %di
4:      lodsb
        testb   %al, %al
        jnz     4b
        cmpw    $fault_end, %di
        jb      3b
        call    put_newline
        jmp     shutdown

// "CCCC:IIII load LLLL": the place, and the load segment that maps it into the executable.
put_fault_place:
        movw    fault_cs, %ax
        call    put_hex16
        movb    $':', %al
        call    put_char
        movw    fault_ip, %ax
        call    put_hex16
        movw    $m_load_at, %si
        call    puts
        movw    load_segment, %ax
        call    put_hex16
        jmp     put_newline

// ---------------------------------------------------------------------------------------------
// Data: all of it in the file, so that nothing depends on what the memory held before.
vector_list:
        .word   0x00, trap_00, 0x06, trap_06, 0x0C, trap_0c, 0x0D, trap_0d
        .word   0x20, int20, 0x21, int21, 0x08, timer, 0xFFFF

environment:
        .ascii  "COMSPEC=A:\\COMMAND.COM\0PATH=A:\\\0\0"
        .word   1
environment_end:

m_started:      .asciz  "@dos started\n"
m_stop:         .asciz  "@dos stop: "
m_disk:         .asciz  "the floppy cannot be read"
m_not_exe:      .asciz  "not an EXE file (no MZ signature)"
m_short_file:   .asciz  "the EXE header claims more bytes than the file holds"
m_no_memory:    .asciz  "not enough memory for the minimum allocation"
m_load_high:    .asciz  "@dos loaded high: the header asks for no minimum and no maximum\
 allocation\n"
m_load:         .asciz  "@dos load segment "
m_bytes:        .asciz  " bytes "
m_alloc:        .asciz  " min/max allocation "
m_block:        .asciz  " block "
m_entry:        .asciz  " entry "
m_stack:        .asciz  " stack "
m_running:      .asciz  "@dos running\n"
m_unknown:      .asciz  "@dos stop: INT 21h function "
m_returning_to: .asciz  "h, returning to "
m_ticks:        .asciz  "@dos ticks "
m_vector:       .asciz  "@dos vector "
m_left_at:      .asciz  "h left pointing into the program's memory: "
m_screen:       .asciz  "@dos screen "
m_exit:         .asciz  "@dos exit "
m_timeout:      .asciz  "@dos stop: time is up, the program at "
m_trap:         .asciz  "@dos trap "
m_at:           .asciz  "h at "
m_load_at:      .asciz  " load "
m_shutdown:     .asciz  "Shutdown"
register_names:
        .asciz  "@dos registers eax="
        .asciz  " ebx="
        .asciz  " ecx="
        .asciz  " edx="
        .asciz  " esi="
        .asciz  " edi="
        .asciz  " ebp="
        .asciz  " ds="
        .asciz  " es="
        .asciz  " fs="
        .asciz  " gs="
        .asciz  " ss="
        .asciz  " sp="

cached_sector:  .long   0xFFFFFFFF

drive:                  .byte   0
exit_code:              .byte   0
stopped_function:       .byte   0
fault_vector:           .byte   0
        .balign 4
exe_first_sector:       .long   0
load_bytes:             .long   0
copy_position:          .long   0
copy_remaining:         .long   0
ticks:                  .long   0
old_timer:              .long   0
entry_esp:              .long   0
// The header's words from offset 2 on, in its order.
header:
h_last_page_bytes:      .word   0
h_pages:                .word   0
h_relocations:          .word   0
h_header_paragraphs:    .word   0
h_min_alloc:            .word   0
h_max_alloc:            .word   0
h_ss:                   .word   0
h_sp:                   .word   0
h_checksum:             .word   0
h_ip:                   .word   0
h_cs:                   .word   0
h_relocation_table:     .word   0
load_paragraphs:        .word   0
memory_top:             .word   0
psp_segment:            .word   0
load_segment:           .word   0
block_end:              .word   0
next_key:               .word   0
return_address:         .word   0
fault_ip:               .word   0
fault_cs:               .word   0
        .balign 4
fault_eax:              .long   0
fault_ebx:              .long   0
fault_ecx:              .long   0
fault_edx:              .long   0
fault_esi:              .long   0
fault_edi:              .long   0
fault_ebp:              .long   0
fault_ds:               .word   0
fault_es:               .word   0
fault_fs:               .word   0
fault_gs:               .word   0
fault_ss:               .word   0
fault_sp:               .word   0
fault_end:
        .balign 4
vectors_at_start:       .space  1024
sector_buffer:          .space  512
                        .space  2048
stack_top:
