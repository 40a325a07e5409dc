#include "tools/import/sample_import.h"

#include <fcntl.h>
#include <sndfile.h>
#include <soxr.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tools/import/import_error.h"
#include "tools/import/output_name.h"

namespace show_import {
namespace {

constexpr double kFadeSeconds = 0.020;
// Values read at most: more than a sample needs at any sensible rate and channel count, and a
// bound on what a file that claims an absurd rate or channel count can make us allocate.
constexpr sf_count_t kMaxValues = sf_count_t{1} << 26;

using SoundFile = std::unique_ptr<SNDFILE, int (*)(SNDFILE*)>;

std::string format_name(int format) {
  std::string name;
  for (const int part : {format & SF_FORMAT_TYPEMASK, format & SF_FORMAT_SUBMASK}) {
    SF_FORMAT_INFO info{};
    info.format = part;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) == 0 && info.name) {
      if (!name.empty()) name += ", ";
      name += info.name;
    }
  }
  return name;
}

// The sound file opened, or its fault said as the picture importer says it: the file named,
// what is wrong in plain words, libsndfile's own words after them where they add to it.
SoundFile open_sound(const std::string& path, SF_INFO& info) {
  struct stat status;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ImportError(path + ": cannot be opened (" + std::strerror(errno) + ")");
  const bool empty = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0;
  ::close(fd);
  const std::string unreadable = "not a sound file show-import can read (WAV, FLAC or OGG)";
  if (empty) throw ImportError(path + ": empty, " + unreadable);
  SoundFile file(sf_open(path.c_str(), SFM_READ, &info), sf_close);
  if (!file) {
    std::string words = sf_strerror(nullptr);
    if (!words.empty() && words.back() == '.') words.pop_back();
    throw ImportError(path + ": " + unreadable + ": " + words);
  }
  return file;
}

}  // namespace

SampleImport import_sample(const std::string& path, size_t length, double from_seconds) {
  SF_INFO info{};
  const SoundFile file = open_sound(path, info);
  if (info.channels < 1 || info.samplerate < 1 || info.frames < 1) {
    throw ImportError(path + ": holds no sound");
  }
  SampleImport result;
  result.source_rate = info.samplerate;
  result.source_channels = info.channels;
  result.source_frames = info.frames;
  result.source_format = format_name(info.format);

  // Only the part that the sample takes is read, with a second more for the filter to settle:
  // an hour-long file costs no more than a short one.
  const auto start = static_cast<sf_count_t>(std::llround(from_seconds * info.samplerate));
  if (start >= info.frames) {
    char text[96];
    std::snprintf(text, sizeof text, ": --from %.3f s: the sound lasts %.3f s", from_seconds,
                  double(info.frames) / info.samplerate);
    throw ImportError(path + text);
  }
  if (start > 0 && sf_seek(file.get(), start, SEEK_SET) != start) {
    throw ImportError(path + ": cannot seek to --from: " + sf_strerror(file.get()));
  }
  const sf_count_t remaining = info.frames - start;
  const auto wanted = static_cast<sf_count_t>(
      std::ceil(double(length) * info.samplerate / kSampleRateHz) + info.samplerate);
  const sf_count_t frames = std::min(remaining, wanted);
  if (frames > kMaxValues / info.channels) {
    throw ImportError(path + ": " + std::to_string(info.samplerate) + " Hz with " +
                      std::to_string(info.channels) + " channels is more than can be imported");
  }
  const auto channels = static_cast<size_t>(info.channels);
  std::vector<float> interleaved(static_cast<size_t>(frames) * channels);
  const sf_count_t got = sf_readf_float(file.get(), interleaved.data(), frames);
  if (got < 1) throw ImportError(path + ": " + sf_strerror(file.get()));
  std::vector<float> mono(static_cast<size_t>(got));
  for (size_t f = 0; f < mono.size(); ++f) {
    float sum = 0;
    for (size_t c = 0; c < channels; ++c) sum += interleaved[f * channels + c];
    mono[f] = sum / static_cast<float>(channels);
  }

  const double ratio = double{kSampleRateHz} / info.samplerate;
  std::vector<float> resampled(static_cast<size_t>(std::ceil(mono.size() * ratio)) + 1);
  size_t done = 0;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
  if (const soxr_error_t error =
          soxr_oneshot(info.samplerate, kSampleRateHz, 1, mono.data(), mono.size(), nullptr,
                       resampled.data(), resampled.size(), &done, &io, &quality, nullptr)) {
    throw ImportError(path + ": resampling: " + error);
  }
  resampled.resize(done);
  // What the whole rest of the sound comes to at the sample's rate.
  result.resampled_samples =
      got < remaining ? std::llround(double(remaining) * kSampleRateHz / info.samplerate)
                      : static_cast<int64_t>(done);

  if (resampled.size() > length) {
    resampled.resize(length);
    result.fade_samples = std::min(static_cast<int>(length),
                                   static_cast<int>(std::lround(kFadeSeconds * kSampleRateHz)));
    for (int i = 0; i < result.fade_samples; ++i) {
      resampled[length - 1 - static_cast<size_t>(i)] *= float(i) / result.fade_samples;
    }
  }
  result.samples.assign(length, 128);
  for (size_t i = 0; i < resampled.size(); ++i) {
    const long level = std::lround(128 + 127.5 * resampled[i]);
    result.samples[i] = static_cast<uint8_t>(std::clamp(level, 0L, 255L));
  }
  return result;
}

namespace {

// The WAV made in memory, where libsndfile may seek to fill in its header, and then written
// whole: so it goes into a pipe or a log the shell appends to as well as into a file.
struct MemoryFile {
  std::vector<unsigned char> bytes;
  sf_count_t at = 0;
};

sf_count_t memory_length(void* data) {
  return static_cast<sf_count_t>(static_cast<MemoryFile*>(data)->bytes.size());
}

sf_count_t memory_seek(sf_count_t offset, int whence, void* data) {
  auto* file = static_cast<MemoryFile*>(data);
  const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file->at : memory_length(data);
  if (base + offset < 0) return -1;
  file->at = base + offset;
  return file->at;
}

sf_count_t memory_read(void* out, sf_count_t count, void* data) {
  auto* file = static_cast<MemoryFile*>(data);
  const sf_count_t size = memory_length(data);
  const sf_count_t got = std::max<sf_count_t>(0, std::min(count, size - file->at));
  if (got > 0) std::memcpy(out, file->bytes.data() + file->at, static_cast<size_t>(got));
  file->at += got;
  return got;
}

sf_count_t memory_write(const void* in, sf_count_t count, void* data) {
  auto* file = static_cast<MemoryFile*>(data);
  const auto end = static_cast<size_t>(file->at + count);
  if (file->bytes.size() < end) file->bytes.resize(end);
  std::memcpy(file->bytes.data() + file->at, in, static_cast<size_t>(count));
  file->at += count;
  return count;
}

sf_count_t memory_tell(void* data) {
  return static_cast<MemoryFile*>(data)->at;
}

}  // namespace

void write_sample_wav(const std::string& path, const std::vector<uint8_t>& samples) {
  SF_INFO info{};
  info.samplerate = kSampleRateHz;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
  SF_VIRTUAL_IO io{memory_length, memory_seek, memory_read, memory_write, memory_tell};
  MemoryFile memory;
  std::string fault;
  {
    SoundFile file(sf_open_virtual(&io, SFM_WRITE, &info, &memory), sf_close);
    if (!file) {
      fault = sf_strerror(nullptr);
    } else if (sf_write_raw(file.get(), samples.data(), static_cast<sf_count_t>(samples.size())) !=
               static_cast<sf_count_t>(samples.size())) {
      // Raw bytes: the unsigned 8-bit data is written as it stands.
      fault = sf_strerror(file.get());
    }
  }
  if (!fault.empty()) throw WriteError(path + ": cannot be written (" + fault + ")");
  write_output(path, memory.bytes);
}

}  // namespace show_import
