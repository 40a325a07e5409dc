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

  // Writes a header for an empty stream; close() fills in the sizes. False with error() set
  // when the file cannot be created.
  bool open(const std::string& path);
  // After the first failed write the rest of the stream is dropped: the file is already wrong.
  void write(const int16_t* samples, size_t count);
  // Patches the sizes in the header and closes the file; false with error() set if any write
  // failed.
  bool close();
  // The first failure, with the file's name and the system's reason.
  const std::string& error() const { return error_; }

 private:
  void fail(const char* what);

  std::FILE* file_ = nullptr;
  std::string path_;
  uint64_t sample_count_ = 0;
  std::string error_;
};

}  // namespace host
