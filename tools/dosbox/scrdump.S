# SCRDUMP.COM: writes the text screen as the shows leave it to C:\SCREEN.BIN, for the DOSBox
# comparison. The file holds the 4,000 bytes of B800:0000, then the BIOS's video mode (0040:0049),
# the page 0 cursor column and row (0040:0050) and the cursor's end and start lines (0040:0060):
# 4,005 bytes. Exit code 0 when the file was written whole, 1 otherwise.
	.code16
	.text
	.globl	_start
_start:
	cld
	mov	$buffer, %di		# ES is our own segment, as DOS starts a .COM
	push	%ds
	mov	$0xB800, %ax
	mov	%ax, %ds
	xor	%si, %si
	mov	$2000, %cx
	rep movsw
	mov	$0x40, %ax
	mov	%ax, %ds
	mov	$0x49, %si
	movsb
	mov	$0x50, %si
	movsw
	mov	$0x60, %si
	movsw
	pop	%ds

	mov	$0x3C00, %ax		# create (truncate), normal attributes
	xor	%cx, %cx
	mov	$name, %dx
	int	$0x21
	jc	failed
	mov	%ax, %bx
	mov	$0x4000, %ax		# write
	mov	$length, %cx
	mov	$buffer, %dx
	int	$0x21
	jc	failed
	cmp	$length, %ax
	jne	failed
	mov	$0x3E00, %ax		# close: DOS writes the file out
	int	$0x21
	jc	failed
	mov	$0x4C00, %ax
	int	$0x21
failed:
	mov	$0x4C01, %ax
	int	$0x21

name:	.asciz	"SCREEN.BIN"
	.set	length, 4000 + 1 + 2 + 2
buffer:
