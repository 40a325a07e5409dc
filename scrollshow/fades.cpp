// The palette effects: the fades and the entry that shows the picture at once.
#include "machine/bios.h"
#include "machine/block.h"
#include "machine/memory.h"
#include "scrollshow/show_image.h"
#include "scrollshow/transitions.h"

namespace scrollshow {

namespace {

void write_fade_palette(ShowImage& image) {
  machine::set_dac_block(0, 256, machine::far_address(image.fade_palette));
}

void read_dac_into_fade_palette(ShowImage& image) {
  machine::get_dac_block(0, 256, machine::far_address(image.fade_palette));
}

// Lowers the FadePalette towards black in as many steps as darken_steps holds, without a frame
// wait: each step takes 1 from every byte that is not yet 0.
void darken_fade_palette(ShowImage& image) {
  while (image.darken_steps != 0) {
    for (uint16_t i = 0; i < kPaletteBytes; ++i) {
      if (image.fade_palette[i] != 0) image.fade_palette[i] -= 1;
    }
    write_fade_palette(image);
    image.darken_steps -= 1;
  }
}

}  // namespace

void set_picture_palette() {
  machine::set_dac_block(0, 256, machine::far_address(show_image().picture.palette));
}

void copy_picture() {
  machine::block_copy(machine::kGraphicsMemory, machine::far_address(show_image().picture.pixels),
                      kScreenBytes);
}

void fade_text_palette() {
  ShowImage& image = show_image();
  read_dac_into_fade_palette(image);
  darken_fade_palette(image);
}

void show_at_once() {
  set_picture_palette();
  copy_picture();
}

void fade_in() {
  ShowImage& image = show_image();
  machine::block_fill(machine::far_address(image.fade_palette), 0, kPaletteBytes);
  machine::block_copy(machine::far_address(image.fade_target),
                      machine::far_address(image.picture.palette), kPaletteBytes);
  write_fade_palette(image);
  copy_picture();
  while (image.fade_in_steps != 0) {
    for (uint16_t i = 0; i < kPaletteBytes; ++i) {
      if (image.fade_palette[i] != image.fade_target[i]) image.fade_palette[i] += 1;
    }
    write_fade_palette(image);
    image.fade_in_steps -= 1;
  }
}

void fade_out() {
  ShowImage& image = show_image();
  read_dac_into_fade_palette(image);
  // fade_text_palette may have run the shared counter down already.
  image.darken_steps = kFadeSteps;
  darken_fade_palette(image);
}

}  // namespace scrollshow
