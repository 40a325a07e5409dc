/*
 * Streams 16-bit samples into a WAV file whose length is known only at the end. open() writes a
 * header for no samples, write() appends and counts, and close() seeks back to put the real sizes
 * in. The first failure stays in error_, which stops later writes and decides what open() and
 * close() return.
 */
#include "host/wav_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace host {
namespace {

constexpr uint16_t kPcmFormat = 1;
constexpr uint16_t kChannels = 1;
constexpr uint16_t kBitsPerSample = 16;
constexpr uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;
constexpr uint32_t kHeaderBytes = 44;
// The RIFF size fields are 32 bits; a longer stream keeps its first 4 GB.
constexpr uint64_t kMaxSamples =
    (std::numeric_limits<uint32_t>::max() - kHeaderBytes) / kBlockAlign;

// Low byte first, whatever the host's byte order: 0x1234 is stored as 34 12.
void put16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void put32(uint8_t* at, uint32_t value) {
  put16(at, static_cast<uint16_t>(value));
  put16(at + 2, static_cast<uint16_t>(value >> 16));
}

void make_header(uint8_t (&header)[kHeaderBytes], uint32_t data_bytes) {
  const uint8_t tags[][4] = {
      {'R', 'I', 'F', 'F'}, {'W', 'A', 'V', 'E'}, {'f', 'm', 't', ' '}, {'d', 'a', 't', 'a'}};
  for (int i = 0; i < 4; ++i) header[0 + i] = tags[0][i];
  // The RIFF size leaves out its own tag and size field, 8 bytes: 480 samples are 960 data bytes,
  // so 996 goes here.
  put32(header + 4, kHeaderBytes - 8 + data_bytes);
  for (int i = 0; i < 4; ++i) header[8 + i] = tags[1][i];
  for (int i = 0; i < 4; ++i) header[12 + i] = tags[2][i];
  put32(header + 16, 16);
  put16(header + 20, kPcmFormat);
  put16(header + 22, kChannels);
  put32(header + 24, kWavSampleRateHz);
  put32(header + 28, kWavSampleRateHz * kBlockAlign);
  put16(header + 32, kBlockAlign);
  put16(header + 34, kBitsPerSample);
  for (int i = 0; i < 4; ++i) header[36 + i] = tags[3][i];
  put32(header + 40, data_bytes);
}

}  // namespace

WavWriter::~WavWriter() {
  close();
}

void WavWriter::fail(const char* what) {
  if (error_.empty()) error_ = std::string(what) + " " + path_ + ": " + std::strerror(errno);
}

bool WavWriter::open(const std::string& path) {
  // A file still open gets its sizes patched before path_ and sample_count_ are reset for the new
  // one.
  close();
  path_ = path;
  sample_count_ = 0;
  error_.clear();
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) {
    fail("cannot create");
    return false;
  }
  uint8_t header[kHeaderBytes];
  make_header(header, 0);
  if (std::fwrite(header, 1, sizeof header, file_) != sizeof header) fail("cannot write");
  return error_.empty();
}

void WavWriter::write(const int16_t* samples, size_t count) {
  if (file_ == nullptr || !error_.empty()) return;
  // sample_count_ never passes kMaxSamples, so the subtraction cannot wrap; at the limit count
  // becomes 0 and nothing is written.
  if (count > kMaxSamples - sample_count_) count = static_cast<size_t>(kMaxSamples - sample_count_);
  uint8_t bytes[4096];
  size_t done = 0;
  while (done < count) {
    const size_t chunk = std::min(count - done, sizeof bytes / 2);
    for (size_t i = 0; i < chunk; ++i)
      put16(bytes + 2 * i, static_cast<uint16_t>(samples[done + i]));
    if (std::fwrite(bytes, 2, chunk, file_) != chunk) {
      fail("cannot write");
      return;
    }
    done += chunk;
  }
  sample_count_ += count;
}

bool WavWriter::close() {
  if (file_ == nullptr) return error_.empty();
  uint8_t header[kHeaderBytes];
  // The cast loses nothing: kMaxSamples is 2,147,483,625, so the data is at most 4,294,967,250
  // bytes.
  make_header(header, static_cast<uint32_t>(sample_count_ * kBlockAlign));
  if (error_.empty() && (std::fseek(file_, 0, SEEK_SET) != 0 ||
                         std::fwrite(header, 1, sizeof header, file_) != sizeof header)) {
    fail("cannot write");
  }
  // fclose flushes what stdio still buffers, so a full disk may show only here.
  if (std::fclose(file_) != 0) fail("cannot write");
  file_ = nullptr;
  return error_.empty();
}

}  // namespace host
