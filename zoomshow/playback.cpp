#include "zoomshow/playback.h"

#include <cstdint>

#include "machine/cpu.h"
#include "machine/dos.h"
#include "machine/interrupts.h"
#include "machine/memory.h"
#include "machine/ports.h"
#include "zoomshow/image.h"

namespace zoomshow {
namespace {

// 8237 DMA controller, channel 1.
constexpr uint16_t kDmaSingleMask = 0x0A;
constexpr uint16_t kDmaMode = 0x0B;
constexpr uint16_t kDmaClearFlipFlop = 0x0C;
constexpr uint16_t kDmaChannel1Address = 0x02;
constexpr uint16_t kDmaChannel1Count = 0x03;
constexpr uint16_t kDmaChannel1Page = 0x83;
constexpr uint8_t kDmaMaskChannel1 = 0x05;
constexpr uint8_t kDmaUnmaskChannel1 = 0x01;
constexpr uint8_t kDmaSingleReadChannel1 = 0x49;  // single, increment, no auto-init, to device

// 8259 interrupt controller.
constexpr uint16_t kPicCommand = 0x20;
constexpr uint16_t kPicMask = 0x21;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint8_t kFirstIrqVector = 8;

// Sound Blaster DSP, from sb_port.
constexpr uint16_t kDspReset = 0x06;
constexpr uint16_t kDspReadData = 0x0A;
constexpr uint16_t kDspWriteBuffer = 0x0C;
constexpr uint16_t kDspReadStatus = 0x0E;
constexpr uint8_t kDspBusy = 0x80;
constexpr uint8_t kDspReady = 0xAA;
constexpr uint8_t kDspSetTimeConstant = 0x40;
constexpr uint8_t kDspSetBlockSize = 0x48;
constexpr uint8_t kDspDmaOutput8 = 0x14;
constexpr uint8_t kDspSpeakerOn = 0xD1;
constexpr uint16_t kResetDelayReads = 4;
constexpr uint16_t kResetAnswerReads = 100;
constexpr uint16_t kWriteBusyReads = 512;

constexpr uint16_t kSampleRate = 6500;
constexpr uint32_t kDmaPageBytes = 0x10000;

// The card gives no other sign of life than its interrupt. If the end of a playback has not
// come after twice the sample's length (25,538 samples at 1,000,000 / 153 a second, 3.9 s),
// counted in ticks of the BIOS clock (1,193,182 / 65,536 a second), the card is taken as not
// answering and the show goes on without sound instead of waiting for ever. The BIOS clock runs
// at the same rate on every PC, whatever the display's.
constexpr uint16_t kPlaybackLimitTicks =
    static_cast<uint16_t>(uint64_t{kSampleBytes} * 153 * 2 * 1193182 / 65536 / 1000000);
static_assert(kPlaybackLimitTicks == 142);
// The low byte of the BIOS's tick count: the loop polls it thousands of times a tick, so each
// change is one tick, also the one at midnight where the count starts again from 0.
constexpr machine::FarPtr kBiosTickCount = machine::far_ptr(0x0040, 0x006C);

uint8_t irq_vector(const ZoomImage& img) {
  return static_cast<uint8_t>(kFirstIrqVector + img.sb_irq);
}

machine::FarPtr saved_vector(const ZoomImage& img) {
  return machine::far_ptr(img.saved_vector.segment, img.saved_vector.offset);
}

uint8_t low_byte(uint16_t value) {
  return static_cast<uint8_t>(value & 0xFF);
}
uint8_t high_byte(uint16_t value) {
  return static_cast<uint8_t>(value >> 8);
}

// Puts back what the first playback found, silences the card and leaves sound off for good.
void give_up_on_card() {
  ZoomImage& img = image();
  // The mask first, so that a late interrupt of the card cannot reach the old vector.
  machine::out8(kPicMask, img.saved_irq_mask);
  machine::set_vector(irq_vector(img), saved_vector(img));
  dsp_reset();
  img.pending_block_length = 0;
  img.playback_finished = 1;
  img.sound_enabled = 0;
}

}  // namespace

void start_playback() {
  ZoomImage& img = image();
  if (img.sound_enabled == 0) return;

  dsp_reset();  // stops a playback that still runs
  const uint8_t vector = irq_vector(img);
  // A playback cut off by the reset keeps what was saved when it began, so the end of this one
  // puts back the vector and the mask from before any playback.
  if (img.playback_finished == 1) {
    const machine::FarPtr old_handler = machine::get_vector(vector);
    img.saved_vector = StoredFarPtr{old_handler.offset, old_handler.segment};
  }
  const machine::FarPtr handler = machine::far_address(&img.block_end_handler_entry);
  machine::register_handler(handler, &block_end_handler);
  machine::set_vector(vector, handler);
  const uint8_t mask = machine::in8(kPicMask);
  if (img.playback_finished == 1) img.saved_irq_mask = mask;
  machine::out8(kPicMask, static_cast<uint8_t>(mask & ~(1u << img.sb_irq)));
  machine::sti();

  set_time_constant(kSampleRate);
  speaker_on();

  const uint32_t address = machine::linear(machine::far_address(img.sample));
  img.dma_page = static_cast<uint8_t>(address >> 16);
  img.dma_offset = static_cast<uint16_t>(address & 0xFFFF);
  uint32_t first_block = kDmaPageBytes - img.dma_offset;
  if (first_block > kSampleBytes) first_block = kSampleBytes;
  img.pending_block_length = static_cast<uint16_t>(first_block);
  program_block();

  // The second block, if any, for the handler; the first one lasts far longer than this.
  img.dma_page = static_cast<uint8_t>(img.dma_page + 1);
  img.dma_offset = 0;
  img.pending_block_length = static_cast<uint16_t>(kSampleBytes - first_block);
  machine::sti();
}

void program_block() {
  ZoomImage& img = image();
  const auto count = static_cast<uint16_t>(img.pending_block_length - 1);

  machine::out8(kDmaSingleMask, kDmaMaskChannel1);
  machine::out8(kDmaClearFlipFlop, 0x00);
  machine::out8(kDmaMode, kDmaSingleReadChannel1);
  machine::out8(kDmaChannel1Page, img.dma_page);
  machine::out8(kDmaChannel1Address, low_byte(img.dma_offset));
  machine::out8(kDmaChannel1Address, high_byte(img.dma_offset));
  machine::out8(kDmaChannel1Count, low_byte(count));
  machine::out8(kDmaChannel1Count, high_byte(count));
  machine::out8(kDmaSingleMask, kDmaUnmaskChannel1);

  dsp_write(kDspSetBlockSize);
  dsp_write(low_byte(count));
  dsp_write(high_byte(count));
  dsp_write(kDspDmaOutput8);
  dsp_write(low_byte(count));
  dsp_write(high_byte(count));

  machine::sti();
  img.playback_finished = 0;
}

void block_end_handler() {
  ZoomImage& img = image();
  if (img.pending_block_length != 0) {
    program_block();  // page and offset were prepared by start_playback
    img.pending_block_length = 0;
  } else {
    img.playback_finished = 1;
    machine::set_vector(irq_vector(img), saved_vector(img));
    machine::out8(kPicMask, img.saved_irq_mask);
  }
  machine::out8(kPicCommand, kEndOfInterrupt);
  machine::in8(static_cast<uint16_t>(img.sb_port + kDspReadStatus));
}

void wait_for_playback_end() {
  ZoomImage& img = image();
  uint16_t ticks = 0;
  uint8_t last_tick = machine::peek8(kBiosTickCount);
  for (;;) {
    const machine::FlagWatch watch =
        machine::poll8_watching(img.playback_finished, 1, kBiosTickCount, last_tick, UINT16_MAX);
    if (watch.flag == 1) return;
    if (watch.watched == last_tick) continue;  // the watch's bound, not a tick
    last_tick = watch.watched;
    if (++ticks == kPlaybackLimitTicks) {
      give_up_on_card();
      return;
    }
  }
}

bool dsp_reset() {
  const uint16_t port = image().sb_port;
  machine::out8(static_cast<uint16_t>(port + kDspReset), 0x01);
  for (uint16_t i = 0; i < kResetDelayReads; ++i) {
    machine::in8(static_cast<uint16_t>(port + kDspReset));
  }
  machine::out8(static_cast<uint16_t>(port + kDspReset), 0x00);
  for (uint16_t i = 0; i < kResetAnswerReads; ++i) {
    if (machine::in8(static_cast<uint16_t>(port + kDspReadData)) == kDspReady) return true;
  }
  return false;
}

bool dsp_write(uint8_t value) {
  const auto port = static_cast<uint16_t>(image().sb_port + kDspWriteBuffer);
  for (uint16_t i = 0; i < kWriteBusyReads; ++i) {
    if ((machine::in8(port) & kDspBusy) == 0) {
      machine::out8(port, value);
      return true;
    }
  }
  return false;
}

void set_time_constant(uint16_t rate) {
  const auto time_constant = static_cast<uint8_t>(256 - 1000000u / rate);
  dsp_write(kDspSetTimeConstant);
  dsp_write(time_constant);
}

void speaker_on() {
  dsp_write(kDspSpeakerOn);
}

}  // namespace zoomshow
