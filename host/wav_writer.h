// The sound card's output as a WAV file: 16-bit mono PCM at 48,000 samples a second.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace host {

constexpr uint32_t kWavSampleRateHz = 48000;

class WavWriter {
 public:
  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Writes a header for an empty stream; close() fills in the sizes.
  bool open(const std::string& path);
  void write(const int16_t* samples, size_t count);
  // Patches the sizes in the header and closes the file; false if any write failed.
  bool close();

 private:
  std::FILE* file_ = nullptr;
  uint64_t sample_count_ = 0;
  bool failed_ = false;
};

}  // namespace host
