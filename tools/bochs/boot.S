// The floppy's boot sector: the BIOS loads it at 0000:7C00 and jumps to it with the drive in DL.
// It reads the minimal DOS (kernel.S, the sectors after this one) to 0060:0000 and starts it
// with the drive in DL. make_floppy writes the number of the kernel's sectors at kKernelSectors.
        .code16
        .section .text
        .globl _start
_start:
        cli
        xorw    %ax, %ax
        movw    %ax, %ds
        movw    %ax, %ss
        movw    $0x7C00, %sp
        sti
        cld
        movb    %dl, drive
        movw    $0x0060, %ax
        movw    %ax, %es
        xorw    %bx, %bx
        movw    $1, %si                 // LBA of the kernel's first sector
1:      cmpw    kernel_sectors, %si
        ja      start_kernel
        call    read_sector
        movw    %es, %ax
        addw    $0x20, %ax              // 512 bytes on
        movw    %ax, %es
        incw    %si
        jmp     1b

start_kernel:
        movb    drive, %dl
        ljmp    $0x0060, $0x0000

// Reads LBA SI of a 1.44 MB floppy (18 sectors a track, 2 heads) to ES:BX, trying three times.
read_sector:
        movw    $3, %di
2:      movw    %si, %ax
        xorw    %dx, %dx
        movw    $18, %cx
        divw    %cx                     // AX = track, DX = sector - 1
        movb    %dl, %cl
        incb    %cl
        movb    %al, %dh
        andb    $1, %dh                 // head: the track's lowest bit
        shrw    $1, %ax
        movb    %al, %ch                // cylinder
        movb    drive, %dl
        movw    $0x0201, %ax
        int     $0x13
        jnc     3f
        xorb    %ah, %ah
        int     $0x13
        decw    %di
        jnz     2b
        movw    $disk_error, %si
4:      lodsb
        testb   %al, %al
        jz      5f
        outb    %al, $0xE9
        jmp     4b
5:      hlt
        jmp     5b
3:      ret

disk_error:
        .asciz  "@dos stop: the boot sector cannot read the floppy\n"
drive:  .byte   0

        .org    0x1F8
kernel_sectors:
        .word   0
        .org    0x1FE
        .word   0xAA55
