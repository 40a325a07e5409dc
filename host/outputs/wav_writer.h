// The sound card's output as a WAV file: 16-bit mono PCM at 48,000 samples a second.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/outputs/output_file.h"

namespace host {

constexpr uint32_t kWavSampleRateHz = 48000;

// The samples a WAV file can hold: its RIFF sizes are 32 bits (about 12.4 hours at this rate).
constexpr uint64_t kWavMaxSamples = (0xFFFFFFFFull - 44) / 2;

// Gives the open WAV's header the whole samples that are in its file, from a signal handler
// (async-signal-safe), for a second signal that ends the process before the WAV is closed.
void complete_wav_header_now();

class WavWriter {
 public:
  // A writer of at most max_samples (fewer only to try the bound without gigabytes).
  explicit WavWriter(uint64_t max_samples = kWavMaxSamples) : max_samples_(max_samples) {}
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Starts the file with a header for an empty stream; close() fills in the sizes. False with
  // error() set when the file cannot be created.
  bool open(const std::string& path);
  // The samples go out in blocks; false once a block could not be written, or the samples pass
  // what a WAV file can hold, after which the rest of the stream is dropped. True for a writer
  // with no file.
  bool write(const int16_t* samples, size_t count);
  // Writes what waits, gives the header the size of the samples that are in the file (all of
  // them, or those before the first failure) and closes it; false with error() set if any
  // write failed.
  bool close();
  // The first failure, with the file's name and the system's reason.
  const std::string& error() const { return full_.empty() ? file_.error() : full_; }

 private:
  bool flush();

  OutputFile file_;
  std::vector<uint8_t> buffer_;  // the header until the first block, then samples
  uint64_t sample_count_ = 0;    // taken, written or waiting
  uint64_t max_samples_;
  std::string path_;
  std::string full_;  // why the stream stopped at max_samples_, once it did
};

}  // namespace host
