// libFuzzer target: the whole scrollshow run (start-up effect, entry effect, the scroll text with
// its colour cycles, exit effect, end screen) driven by arbitrary ShowDescription bytes.
//
// Input: byte 0 picks when Esc is pressed (0 to 0.5 s of virtual time, in 2 ms steps); the bytes
// after it are the ShowDescription, zero-padded. The font sheet and picture hold a fixed pattern.
//
// Every run must end through DOS with status 0 within kRunBoundNs of virtual time: an effect
// that never ends, or a machine fault, stops the fuzzer. Everything of the emulated memory but
// the vector table, the BIOS data area and the program image is poisoned for AddressSanitizer,
// so any read or write outside them (by the program's own code or by a block operation) is a
// finding; the image's content part must come out of the run unchanged.
#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "emulator/pc.h"
#include "scrollshow/show_image.h"
#include "scrollshow/show_sequence.h"

namespace {

using scrollshow::ShowImage;

// The longest run that valid content can take: the key at 0.5 s, a slide in and a slide out
// with a step of 1 line (about 400 frames each, 5.7 s), fades of 64 steps, with margin.
constexpr int64_t kRunBoundNs = 30'000'000'000;
constexpr int64_t kKeyStepNs = 2'000'000;
constexpr int64_t kKeyHoldNs = 50'000'000;
constexpr uint32_t kMemoryBytes = 1u << 20;
// The vector table and the BIOS data area, which the BIOS and the key guard use.
constexpr uint32_t kLowAreaBytes = 0x500;
// The content: the description, then the font sheet and the picture, up to the image's end.
constexpr size_t kContentStart = offsetof(ShowImage, description);
constexpr emulator::PcKey kEsc{0x01, false, false};

[[noreturn]] void fail(const char* what, const char* detail) {
  std::fprintf(stderr, "scroll_show_fuzz: %s%s%s\n", what, detail[0] ? ": " : "", detail);
  std::abort();
}

std::unique_ptr<ShowImage> image_from(const uint8_t* data, size_t size) {
  auto image = std::make_unique<ShowImage>();
  std::memcpy(&image->description, data,
              size < sizeof image->description ? size : sizeof image->description);
  // The packer always ends the message with "$" (DOS prints up to it); nothing else is fixed.
  image->description.end_message[scrollshow::kEndMessageBytes - 1] = '$';
  for (uint32_t i = 0; i < scrollshow::kScreenBytes; ++i) {
    image->font_sheet.pixels[i] = static_cast<uint8_t>((i * 7) ^ (i >> 8));
    image->picture.pixels[i] = static_cast<uint8_t>(i ^ (i >> 9));
  }
  for (uint32_t i = 0; i < scrollshow::kPaletteBytes; ++i) {
    image->picture.palette[i] = static_cast<uint8_t>((i * 5) & 63);
  }
  return image;
}

void poison_outside(uint8_t* memory, uint32_t image_start, uint32_t image_end) {
  ASAN_POISON_MEMORY_REGION(memory + kLowAreaBytes, image_start - kLowAreaBytes);
  ASAN_POISON_MEMORY_REGION(memory + image_end, kMemoryBytes - image_end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return -1;
  const std::unique_ptr<ShowImage> content = image_from(data + 1, size - 1);

  emulator::PcConfig config;
  config.compose_frames = false;
  emulator::Pc pc(config);
  pc.load_image(reinterpret_cast<const uint8_t*>(content.get()), scrollshow::kInitialisedBytes,
                sizeof(ShowImage));
  pc.set_time_limit_ns(kRunBoundNs);
  const int64_t key_ns = int64_t{data[0]} * kKeyStepNs;
  pc.press_key(kEsc, key_ns);
  pc.release_key(kEsc, key_ns + kKeyHoldNs);

  uint8_t* memory = pc.memory();
  const uint32_t image_start = uint32_t{config.load_segment} << 4;
  const uint32_t image_end = image_start + static_cast<uint32_t>(sizeof(ShowImage));
  poison_outside(memory, image_start, image_end);
  const emulator::RunResult result = pc.run(scrollshow::run_show);
  ASAN_UNPOISON_MEMORY_REGION(memory, kMemoryBytes);

  if (result.outcome != emulator::RunOutcome::exited) {
    fail(result.outcome == emulator::RunOutcome::time_limit ? "the show did not end in 30 s"
                                                           : "the run did not end through DOS",
         result.message.c_str());
  }
  if (result.exit_code != 0) fail("the show ended with a status other than 0", "");
  if (std::memcmp(memory + image_start + kContentStart,
                  reinterpret_cast<const uint8_t*>(content.get()) + kContentStart,
                  sizeof(ShowImage) - kContentStart) != 0) {
    fail("the show wrote into its own content", "");
  }
  return 0;
}
