// The program image of zoomshow: the prompts, the state and the work areas that the code reaches
// directly, then the content, the large records reached by far address last. The machine loads it
// at a segment of its choice and the program works on it in place, so every far address taken of it
// is a real address (the DMA controller reads the sample where it lies). The content's bytes come
// from the packer; the rest starts as written here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/interrupts.h"
#include "machine/memory.h"

namespace zoomshow {

constexpr uint16_t kScreenWidth = 320;
constexpr uint16_t kPaletteBytes = 768;

constexpr uint16_t kStampCount = 5;
constexpr uint16_t kStampWidth = 43;
constexpr uint16_t kStampHeight = 35;
constexpr uint16_t kFirstZoomWidth = 195;
constexpr uint16_t kFirstZoomHeight = 60;
constexpr uint16_t kSecondZoomWidth = 71;
constexpr uint16_t kSecondZoomHeight = 163;
constexpr uint16_t kRiseWidth = 175;
constexpr uint16_t kRiseHeight = 150;
constexpr uint16_t kFrameCount = 3;
constexpr uint16_t kFrameWidth = 83;
constexpr uint16_t kFrameHeight = 69;
constexpr uint16_t kSampleBytes = 25538;
constexpr uint16_t kCreditsBytes = 289;

constexpr uint16_t kZoomBufferBytes = 11700;
constexpr uint16_t kSavedStripRows = 13;
constexpr uint16_t kSampleAlignmentBytes = 13;

// A text stored as the program holds it: the bytes of a literal without its terminating NUL
// (a dollar text ends with "$", not with 0).
template <size_t N>
struct StoredText {
  uint8_t bytes[N - 1];
  constexpr StoredText(const char (&text)[N]) : bytes{} {
    for (size_t i = 0; i + 1 < N; ++i) bytes[i] = static_cast<uint8_t>(text[i]);
  }
};

#pragma pack(push, 1)

// A far pointer as the image stores it (offset, then segment), at any address.
struct StoredFarPtr {
  uint16_t offset = 0;
  uint16_t segment = 0;
};

struct Stamp {
  uint16_t offsets[kStampCount] = {};  // screen offsets, in drawing order
  uint8_t pixels[kStampWidth * kStampHeight] = {};
};

struct ZoomImage {
  // Everything the code reaches by plain reference comes first: in real mode it lies within
  // the data segment's first 64 KB.

  // The dialogue's prompts, as dollar texts.
  StoredText<47> question_prompt{"\r\n\r\n Do you have a SoundBlaster card? (y/N) :$"};
  StoredText<108> port_prompt{
      "\r\n\r\n Select your port number:\r\n\r\n [1] 210H [2] 220H* [3] 230H [4] 240H [5] 250H "
      "[6] 260H\r\n\r\n Port Number: $"};
  StoredText<84> irq_prompt{
      "\r\n\r\n Select your IRQ setting:\r\n\r\n [3] IRQ 3 [5] IRQ 5 [7] IRQ 7*\r\n\r\n IRQ "
      "Setting: $"};

  // Initialised state.
  uint8_t fade_counter = 64;
  uint8_t playback_finished = 1;
  uint16_t sb_port = 0x220;
  uint8_t sound_enabled = 0;
  uint8_t sb_irq = 0;
  uint16_t pending_block_length = 0;

  // Work areas, zero when the program starts.
  uint8_t ZoomBuffer[kZoomBufferBytes] = {};
  uint8_t dma_page = 0;
  uint16_t dma_offset = 0;
  StoredFarPtr saved_vector;
  uint8_t saved_irq_mask = 0;
  // The place in the image where block_end_handler is registered, with the room a back-end
  // needs there.
  uint8_t block_end_handler_entry[machine::kHandlerEntryBytes] = {};

  // Content read in place: the palette (faded in place), the stamp's places and the zoom
  // pictures.
  uint8_t palette[kPaletteBytes] = {};
  Stamp stamp;
  uint8_t first_zoom_picture[kFirstZoomWidth * kFirstZoomHeight] = {};
  uint8_t second_zoom_picture[kSecondZoomWidth * kSecondZoomHeight] = {};

  // Content reached only by far address.
  uint8_t rising_picture[kRiseWidth * kRiseHeight] = {};
  uint8_t animation_frames[kFrameCount][kFrameWidth * kFrameHeight] = {};
  // The sample starts on a paragraph, so that the load segment alone can put it at any 16-byte
  // boundary of physical memory (at the start of a 64 KB page, say).
  uint8_t sample_alignment[kSampleAlignmentBytes] = {};
  uint8_t sample[kSampleBytes] = {};
  uint8_t CreditsText[kCreditsBytes] = {};

  // Work areas reached only by far address, zero when the program starts.
  uint8_t RiseBuffer[kRiseWidth * kRiseHeight] = {};
  uint8_t SavedStrip[kRiseWidth * kSavedStripRows] = {};
};

#pragma pack(pop)

static_assert(sizeof(Stamp) == 1515);
static_assert(sizeof(ZoomImage::second_zoom_picture) == 11573);
static_assert(sizeof(ZoomImage::animation_frames[0]) == 5727);
static_assert(sizeof(ZoomImage::question_prompt) == 46);
static_assert(sizeof(ZoomImage::port_prompt) == 107);
static_assert(sizeof(ZoomImage::irq_prompt) == 83);
static_assert(offsetof(ZoomImage, sample) % 16 == 0);
static_assert(sizeof(ZoomImage::RiseBuffer) == 26250);
static_assert(sizeof(ZoomImage::SavedStrip) == 2275);
static_assert(offsetof(ZoomImage, ZoomBuffer) == 244, "the prompts and the state come first");
static_assert(offsetof(ZoomImage, palette) ==
              244 + kZoomBufferBytes + 8 + machine::kHandlerEntryBytes);
static_assert(sizeof(ZoomImage) == offsetof(ZoomImage, RiseBuffer) + 26250 + 2275);

// Where the records reached only by far address begin.
constexpr size_t kFarRecordsOffset = offsetof(ZoomImage, rising_picture);
// Bytes of the image that the loader fills; the work areas after them start as 0.
constexpr size_t kInitialisedBytes = offsetof(ZoomImage, RiseBuffer);

// The image where the machine loaded it.
inline ZoomImage& image() {
  return *static_cast<ZoomImage*>(machine::program_image());
}

}  // namespace zoomshow
