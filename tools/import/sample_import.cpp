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

void write_sample_wav(const std::string& path, const std::vector<uint8_t>& samples) {
  write_output_bytes(path, sample_wav_bytes(samples));
}

}  // namespace show_import
