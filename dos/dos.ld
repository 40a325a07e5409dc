/* A show as one real-mode segment: CS = DS = ES = SS at offset 0 of the load module. Code, data,
   stack and the part of the program image that the code reaches by plain address all lie below
   64 KB; the image's large records follow, reached only by far address. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(dos_entry)

DOS_STACK_BYTES = 4096;

SECTIONS
{
  . = 0;
  .text : { KEEP(*(.text.dos_entry)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  /* Everything but the image: the compiler names sections after the (mangled) objects. */
  .data : { *(.data .data._Z*) }
  .bss : { *(.bss .bss.* COMMON) }
  . = ALIGN(16);
  . += DOS_STACK_BYTES;
  dos_stack_top = .;
  . = ALIGN(16);
  .image : { KEEP(*(.data.program_image_bytes)) }
  dos_load_end = .;
  /* The linker's tables for dynamic linking, empty in a static link of position-dependent code. */
  .got : { *(.got .got.plt .igot.plt .iplt) }
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.rel.*) }
}

ASSERT(SIZEOF(.got) == 0, "the program needs a dynamic linking table")
ASSERT(ADDR(.image) == program_image_bytes, "the program image is not where the link put it")
ASSERT(program_image_bytes + image_far_offset <= 0x10000,
       "the program image's near records reach past the first 64 KB of the segment")
