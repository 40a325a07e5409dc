#include "emulator/devices/sound_blaster.h"

#include <algorithm>

namespace emulator {
namespace {

// Port offsets from the base port.
constexpr uint16_t kDspReset = 0x6;
constexpr uint16_t kDspReadData = 0xA;
constexpr uint16_t kDspWrite = 0xC;  // write: command or data; read: write-buffer status
constexpr uint16_t kDspReadStatus = 0xE;

constexpr uint8_t kResetAnswer = 0xAA;
constexpr uint8_t kStatusBit = 0x80;
constexpr uint8_t kStatusClear = 0x7F;  // the low bits of the status ports read as 1

// DSP commands.
constexpr uint8_t kSetTimeConstant = 0x40;
constexpr uint8_t kSetBlockSize = 0x48;
constexpr uint8_t kDmaDac8bit = 0x14;
constexpr uint8_t kSpeakerOn = 0xD1;
constexpr uint8_t kSpeakerOff = 0xD3;

}  // namespace

SoundBlaster::SoundBlaster(const Clock& clock, const TimingModel& timing,
                           const SoundBlasterConfig& config, DmaController& dma, AudioOut& audio,
                           InterruptLine& irq)
    : clock_(clock), timing_(timing), config_(config), dma_(dma), audio_(audio), irq_(irq) {
  dma_.set_before_access([this] { run_until(clock_.now_ns()); });
}

SoundBlaster::~SoundBlaster() {
  dma_.set_before_access(nullptr);
}

void SoundBlaster::attach(PortBus& bus) {
  const uint16_t base = config_.base_port;
  bus.map(base + kDspReset, base + kDspReset, this, nullptr, write_port);
  bus.map(base + kDspReadData, base + kDspReadData, this, read_port, nullptr);
  bus.map(base + kDspWrite, base + kDspWrite, this, read_port, write_port);
  bus.map(base + kDspReadStatus, base + kDspReadStatus, this, read_port, nullptr);
}

int64_t SoundBlaster::next_event_ns() const {
  if (!playback_.active) return kNever;
  return audio_.producing() ? playback_.next_tick_ns : block_end_ns();
}

int64_t SoundBlaster::block_end_ns() const {
  // A tick for each byte still to come, each a period after the last, then the tick that ends.
  const uint32_t to_fetch = playback_.length - playback_.played;
  if (dma_.transfers_left(kDmaChannel) < to_fetch) return kNever;
  return playback_.next_tick_ns + int64_t{to_fetch} * sample_period_ns();
}

void SoundBlaster::run_until(int64_t now_ns) {
  if (!audio_.producing()) fetch_unheard_until(now_ns);
  while (playback_.active && playback_.next_tick_ns <= now_ns) tick(playback_.next_tick_ns);
}

// Unheard, the fetches due by now change only the channel's registers and the byte the DAC
// holds at the end: they are made as one run of transfers. Once the channel masks itself, the
// ticks after it fetch nothing, as single ticks would find.
void SoundBlaster::fetch_unheard_until(int64_t now_ns) {
  if (!playback_.active || playback_.next_tick_ns > now_ns) return;
  const uint32_t to_fetch = playback_.length - playback_.played;
  if (to_fetch == 0) return;  // the next tick ends the block
  const int64_t period_ns = sample_period_ns();
  const int64_t due = (now_ns - playback_.next_tick_ns) / period_ns + 1;
  const auto ticks = static_cast<uint32_t>(std::min<int64_t>(due, to_fetch));
  uint8_t byte = 0;
  const uint32_t fetched = dma_.transfer_run_to_device(kDmaChannel, ticks, &byte);
  if (fetched > 0) {
    playback_.sample = byte;
    playback_.played += fetched;
    update_level(playback_.next_tick_ns + int64_t{fetched - 1} * period_ns);
  }
  playback_.next_tick_ns += (fetched < ticks ? due : int64_t{ticks}) * period_ns;
}

uint8_t SoundBlaster::read_port(void* self, uint16_t port) {
  auto& sb = *static_cast<SoundBlaster*>(self);
  sb.run_until(sb.clock_.now_ns());
  switch (static_cast<uint16_t>(port - sb.config_.base_port)) {
    case kDspReadData:
      return sb.read_data();
    case kDspWrite:
      return sb.read_write_status();
    default:
      return sb.read_buffer_status();
  }
}

void SoundBlaster::write_port(void* self, uint16_t port, uint8_t value) {
  auto& sb = *static_cast<SoundBlaster*>(self);
  sb.run_until(sb.clock_.now_ns());
  if (static_cast<uint16_t>(port - sb.config_.base_port) == kDspReset) {
    sb.write_reset(value);
  } else {
    sb.write_byte(value);
  }
  // A block started by this byte fetches its first sample at once.
  sb.run_until(sb.clock_.now_ns());
}

void SoundBlaster::write_reset(uint8_t value) {
  const bool high = value & 1;
  if (high && !dsp_.reset_line) {
    // Raising the line stops everything; the DSP comes back in its power-on state.
    const int64_t now_ns = clock_.now_ns();
    dsp_ = Dsp{};
    dsp_.reset_line = true;
    playback_ = Playback{};
    update_level(now_ns);
  } else if (!high && dsp_.reset_line) {
    dsp_.reset_line = false;
    if (config_.fault != SoundBlasterFault::no_reset_answer) {
      dsp_.reset_answer_ns = clock_.now_ns() + timing_.dsp_reset_answer_ns;
    }
  }
}

uint8_t SoundBlaster::read_data() {
  if (dsp_.reset_answer_ns <= clock_.now_ns()) {
    dsp_.reset_answer_ns = kNever;
    dsp_.read_data = kResetAnswer;
  }
  return dsp_.read_data;
}

uint8_t SoundBlaster::read_write_status() {
  const bool busy =
      config_.fault == SoundBlasterFault::busy_stuck || clock_.now_ns() < dsp_.write_busy_until_ns;
  return busy ? (kStatusBit | kStatusClear) : kStatusClear;
}

uint8_t SoundBlaster::read_buffer_status() {
  dsp_.irq_asserted = false;
  // The only byte this DSP ever offers is the answer to a reset.
  const bool available = dsp_.reset_answer_ns <= clock_.now_ns();
  return available ? (kStatusBit | kStatusClear) : kStatusClear;
}

void SoundBlaster::write_byte(uint8_t value) {
  // A byte offered while the DSP is held in reset or still busy is not taken.
  if (dsp_.reset_line || read_write_status() & kStatusBit) return;
  dsp_.write_busy_until_ns = clock_.now_ns() + timing_.dsp_write_busy_ns;

  if (dsp_.data_taken < dsp_.data_needed) {
    dsp_.data[dsp_.data_taken++] = value;
    if (dsp_.data_taken == dsp_.data_needed) execute_command();
    return;
  }
  dsp_.command = value;
  dsp_.data_taken = 0;
  switch (value) {
    case kSetTimeConstant:
      dsp_.data_needed = 1;
      break;
    case kSetBlockSize:
    case kDmaDac8bit:
      dsp_.data_needed = 2;
      break;
    default:
      // Commands without data, and commands this card ignores, take effect now.
      dsp_.data_needed = 0;
      execute_command();
      break;
  }
}

void SoundBlaster::execute_command() {
  const uint16_t word = static_cast<uint16_t>(dsp_.data[0] | (dsp_.data[1] << 8));
  dsp_.data_needed = 0;
  dsp_.data_taken = 0;
  switch (dsp_.command) {
    case kSetTimeConstant:
      dsp_.time_constant = dsp_.data[0];
      break;
    case kSetBlockSize:
      dsp_.block_size = word;
      break;
    case kDmaDac8bit:
      start_block(uint32_t{word} + 1);
      break;
    case kSpeakerOn:
      dsp_.speaker_on = true;
      update_level(clock_.now_ns());
      break;
    case kSpeakerOff:
      dsp_.speaker_on = false;
      update_level(clock_.now_ns());
      break;
    default:
      break;
  }
}

void SoundBlaster::start_block(uint32_t length) {
  playback_.active = true;
  playback_.length = length;
  playback_.played = 0;
  playback_.sample = 128;
  playback_.next_tick_ns = clock_.now_ns();
}

// One tick of the sample clock: the DSP asks DMA channel 1 for the next byte and its DAC holds
// it for one period. A masked or exhausted channel gives nothing, and the DSP waits for it with
// its DAC holding the last byte. The tick after the last byte's period ends the block.
void SoundBlaster::tick(int64_t t_ns) {
  if (playback_.played == playback_.length) {
    end_block(t_ns);
    return;
  }
  if (const std::optional<uint8_t> byte = dma_.transfer_to_device(kDmaChannel)) {
    playback_.sample = *byte;
    ++playback_.played;
    update_level(t_ns);
  }
  playback_.next_tick_ns = t_ns + sample_period_ns();
}

void SoundBlaster::end_block(int64_t t_ns) {
  playback_.active = false;
  playback_.next_tick_ns = kNever;
  update_level(t_ns);
  if (config_.fault == SoundBlasterFault::no_interrupt) return;
  // The line stays up until acknowledged; only a rising edge reaches the interrupt controller.
  if (!dsp_.irq_asserted) irq_.raise(t_ns);
  dsp_.irq_asserted = true;
}

void SoundBlaster::update_level(int64_t t_ns) {
  const bool sounding = playback_.active && dsp_.speaker_on;
  audio_.set_level(t_ns, sounding ? static_cast<int16_t>((playback_.sample - 128) * 256) : 0);
}

// The time constant t gives 1,000,000 / (256 - t) samples a second: a period of 256 - t us.
int64_t SoundBlaster::sample_period_ns() const {
  return (256 - dsp_.time_constant) * 1000;
}

}  // namespace emulator
