#include "host/outputs/wav_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>

namespace host {
namespace {

constexpr uint16_t kPcmFormat = 1;
constexpr uint16_t kChannels = 1;
constexpr uint16_t kBitsPerSample = 16;
constexpr uint16_t kBlockAlign = kChannels * kBitsPerSample / 8;
constexpr uint32_t kHeaderBytes = 44;
// Samples go out in blocks of this size (a third of a second).
constexpr size_t kFlushBytes = 32'000;
static_assert(kWavMaxSamples == (std::numeric_limits<uint32_t>::max() - kHeaderBytes) / kBlockAlign);

void put16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void put32(uint8_t* at, uint32_t value) {
  put16(at, static_cast<uint16_t>(value));
  put16(at + 2, static_cast<uint16_t>(value >> 16));
}

// The sizes of a stream whose length no header can be given afterwards (a pipe, a log the
// shell appends to): the largest, as streamed WAV has them, so readers go on to the end.
constexpr uint32_t kStreamSize = std::numeric_limits<uint32_t>::max();

void make_header(uint8_t* header, uint32_t data_bytes) {
  const uint8_t tags[][4] = {
      {'R', 'I', 'F', 'F'}, {'W', 'A', 'V', 'E'}, {'f', 'm', 't', ' '}, {'d', 'a', 't', 'a'}};
  for (int i = 0; i < 4; ++i) header[0 + i] = tags[0][i];
  put32(header + 4, data_bytes == kStreamSize ? kStreamSize : kHeaderBytes - 8 + data_bytes);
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

// The open WAV that a second signal completes: one run writes at most one. Lock-free, for the
// signal handler.
std::atomic<int> open_wav_fd{-1};
std::atomic<uint64_t> open_wav_start{0};

}  // namespace

void complete_wav_header_now() {
  const int fd = open_wav_fd.load();
  struct stat status;
  if (fd < 0 || ::fstat(fd, &status) != 0) return;
  const uint64_t start = open_wav_start.load();
  const uint64_t size = static_cast<uint64_t>(status.st_size);
  if (size < start + kHeaderBytes) return;
  const uint64_t data = std::min<uint64_t>((size - start - kHeaderBytes) / kBlockAlign * kBlockAlign,
                                           kWavMaxSamples * kBlockAlign);
  uint8_t header[kHeaderBytes];
  make_header(header, static_cast<uint32_t>(data));
  if (::pwrite(fd, header, sizeof header, static_cast<off_t>(start)) < 0) return;
}

WavWriter::~WavWriter() {
  close();
}

bool WavWriter::open(const std::string& path) {
  close();
  sample_count_ = 0;
  path_ = path;
  full_.clear();
  buffer_.clear();
  if (!file_.open(path)) return false;
  buffer_.resize(kHeaderBytes);
  make_header(buffer_.data(), file_.can_overwrite() ? 0 : kStreamSize);
  if (file_.can_overwrite()) {
    open_wav_start.store(file_.start());
    open_wav_fd.store(file_.descriptor());
  }
  return true;
}

bool WavWriter::flush() {
  const bool written = buffer_.empty() || file_.append(buffer_.data(), buffer_.size());
  buffer_.clear();
  return written;
}

bool WavWriter::write(const int16_t* samples, size_t count) {
  if (!file_.is_open()) return !file_.failed();
  if (!full_.empty()) return false;
  bool fits = true;
  if (count > max_samples_ - sample_count_) {
    // The file keeps what it can hold, and the run stops with a line saying so.
    count = static_cast<size_t>(max_samples_ - sample_count_);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", double(max_samples_) / kWavSampleRateHz);
    full_ = "cannot write " + path_ + ": a WAV file holds at most " +
            std::to_string(max_samples_) + " samples (" + seconds +
            " s; its sizes are 32 bits), which the sound has passed";
    fits = false;
  }
  const size_t start = buffer_.size();
  buffer_.resize(start + count * kBlockAlign);
  for (size_t i = 0; i < count; ++i) {
    put16(buffer_.data() + start + 2 * i, static_cast<uint16_t>(samples[i]));
  }
  sample_count_ += count;
  const bool written = buffer_.size() < kFlushBytes || flush();
  return written && fits;
}

bool WavWriter::close() {
  if (!file_.is_open()) return !file_.failed();
  if (open_wav_fd.load() == file_.descriptor()) open_wav_fd.store(-1);
  flush();
  // The header tells what the file holds, also when the disk filled up on the way.
  if (file_.size() >= kHeaderBytes && file_.can_overwrite()) {
    uint8_t header[kHeaderBytes];
    make_header(header, static_cast<uint32_t>(file_.size() - kHeaderBytes));
    file_.overwrite(0, header, sizeof header);
  }
  return file_.close() && full_.empty();
}

}  // namespace host
