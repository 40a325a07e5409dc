// The digital sound processor (DSP) of a Sound Blaster: reset and its AAh answer, the write
// buffer with its busy bit, the interrupt acknowledge, and 8-bit single-cycle output fetched
// through DMA channel 1 at the rate of the time constant, in virtual time.
#pragma once

#include <cstdint>

#include "emulator/core/clock.h"
#include "emulator/core/device.h"
#include "emulator/core/interrupt_line.h"
#include "emulator/core/port_bus.h"
#include "emulator/core/timing_model.h"
#include "emulator/devices/audio_out.h"
#include "emulator/devices/dma_controller.h"
#include "emulator/pc_types.h"

namespace emulator {

class SoundBlaster : public Device {
 public:
  static constexpr uint8_t kDmaChannel = 1;

  SoundBlaster(const Clock& clock, const TimingModel& timing, const SoundBlasterConfig& config,
               DmaController& dma, AudioOut& audio, InterruptLine& irq);
  ~SoundBlaster() override;
  SoundBlaster(const SoundBlaster&) = delete;
  SoundBlaster& operator=(const SoundBlaster&) = delete;

  // base+6 (reset), base+0Ah (read data), base+0Ch (write command/data and its status) and
  // base+0Eh (read-buffer status, which acknowledges the interrupt).
  void attach(PortBus& bus);

  // The next sample fetch or the end of the block while one plays. When no one hears the
  // output, only the block's end: the fetches before it change nothing but the DMA channel's
  // registers, and they are made when the program next touches the card or the channel, or
  // the block ends.
  int64_t next_event_ns() const override;
  void run_until(int64_t now_ns) override;

 private:
  // The DSP as a program sees it through its ports.
  struct Dsp {
    bool reset_line = false;           // base+6 bit 0 held at 1
    int64_t reset_answer_ns = kNever;  // when AAh enters the read buffer (base+0Eh bit 7)
    uint8_t read_data = 0;             // what base+0Ah reads
    int64_t write_busy_until_ns = 0;   // base+0Ch bit 7 reads 1 before this
    uint8_t command = 0;               // the command whose data bytes are being taken
    uint8_t data[2] = {};
    uint8_t data_taken = 0;
    uint8_t data_needed = 0;
    uint8_t time_constant = 0;
    uint16_t block_size = 0;  // command 48h: transfer size minus 1
    bool speaker_on = false;
    bool irq_asserted = false;  // the 8-bit DMA interrupt, until acknowledged
  };
  // A single-cycle 8-bit DMA output block.
  struct Playback {
    bool active = false;
    uint32_t length = 0;  // bytes in the block
    uint32_t played = 0;  // bytes fetched so far
    int64_t next_tick_ns = kNever;
    uint8_t sample = 128;  // the byte the DAC holds
  };

  static uint8_t read_port(void* self, uint16_t port);
  static void write_port(void* self, uint16_t port, uint8_t value);

  void write_reset(uint8_t value);
  uint8_t read_data();
  uint8_t read_write_status();
  void write_byte(uint8_t value);
  uint8_t read_buffer_status();

  void execute_command();
  void start_block(uint32_t length);
  void tick(int64_t t_ns);
  void fetch_unheard_until(int64_t now_ns);
  void end_block(int64_t t_ns);
  void update_level(int64_t t_ns);
  // When the block under way ends if the DMA channel keeps giving bytes; kNever if it runs dry.
  int64_t block_end_ns() const;
  int64_t sample_period_ns() const;

  const Clock& clock_;
  const TimingModel& timing_;
  SoundBlasterConfig config_;
  DmaController& dma_;
  AudioOut& audio_;
  InterruptLine& irq_;
  Dsp dsp_;
  Playback playback_;
};

}  // namespace emulator
