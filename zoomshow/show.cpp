#include "zoomshow/show.h"

#include "machine/bios.h"
#include "machine/dos.h"
#include "zoomshow/animation.h"
#include "zoomshow/dialogue.h"
#include "zoomshow/fade.h"
#include "zoomshow/image.h"
#include "zoomshow/playback.h"
#include "zoomshow/retrace.h"
#include "zoomshow/rise.h"
#include "zoomshow/stamps.h"
#include "zoomshow/zoom.h"

namespace zoomshow {
namespace {

constexpr uint16_t kFirstZoomOffset = 965;    // (5, 3)
constexpr uint16_t kSecondZoomOffset = 1836;  // (236, 5)

}  // namespace

void print_credits() {
  machine::print_dollar(machine::far_address(image().CreditsText));
}

void run_show() {
  ZoomImage& img = image();

  ask_sound_card();
  machine::set_video_mode(machine::kMode13h);
  retrace_pause();
  upload_palette();
  zoom_in(img.first_zoom_picture, kFirstZoomWidth, kFirstZoomHeight, kFirstZoomOffset);
  zoom_in(img.second_zoom_picture, kSecondZoomWidth, kSecondZoomHeight, kSecondZoomOffset);
  retrace_pause();
  start_playback();  // plays on behind the stamps and the rise
  draw_stamps();
  retrace_pause();
  raise_picture();

  // A key is looked at only between passes, so a pass always plays to its end.
  do {
    start_playback();
    animate_frames();
  } while (!machine::key_waiting());

  while (!fade_step()) {
  }
  machine::read_key();
  machine::set_video_mode(machine::kMode03h);
  print_credits();
  machine::exit_program(0);
}

}  // namespace zoomshow
