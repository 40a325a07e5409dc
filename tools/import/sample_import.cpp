#include "tools/import/sample_import.h"

#include <fcntl.h>
#include <sndfile.h>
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

SampleImport import_sample(const std::string& path, size_t length, double from_seconds,
                           SoundSource& source) {
  SF_INFO info{};
  const SoundFile file = open_sound(path, info);
  source = {path, format_name(info.format), info.samplerate, info.channels, info.frames};
  const SoundWindow window = sample_window(source, length, from_seconds);
  if (window.first > 0 && sf_seek(file.get(), window.first, SEEK_SET) != window.first) {
    throw ImportError(path + ": cannot seek to --from: " + sf_strerror(file.get()));
  }
  std::vector<float> interleaved(static_cast<size_t>(window.count) * size_t(info.channels));
  const sf_count_t got = sf_readf_float(file.get(), interleaved.data(), window.count);
  if (got < 1) throw ImportError(path + ": " + sf_strerror(file.get()));
  return fit_sample(source, window, interleaved.data(), got, length);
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
  const std::string bytes = sample_wav_bytes(samples);
  write_output(path, std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

}  // namespace show_import
