// Tells the DOS link where the program's image keeps its records reached only by far address
// (image_far_offset) and how large the whole image is (image_total_bytes): the link checks that
// everything before those records lies in the first 64 KB, and the EXE asks DOS for the memory
// of the image's zero tail. DOS_IMAGE_HEADER, DOS_IMAGE_TYPE and DOS_FAR_RECORDS name them.
#include DOS_IMAGE_HEADER

[[gnu::used]] static void image_layout_symbols() {
  asm(".globl image_far_offset\n\t.set image_far_offset, %c0\n\t"
      ".globl image_total_bytes\n\t.set image_total_bytes, %c1"
      :
      : "i"(DOS_FAR_RECORDS), "i"(sizeof(DOS_IMAGE_TYPE)));
}
