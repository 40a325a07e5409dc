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

#include "host/content/content_files.h"
#include "tools/import/import_error.h"
#include "tools/import/output_name.h"

namespace show_import {
namespace {

using SoundFile = std::unique_ptr<SNDFILE, int (*)(SNDFILE*)>;

std::string format_name(int format) {
  std::string name;
  for (const int part : {format & SF_FORMAT_TYPEMASK, format & SF_FORMAT_SUBMASK}) {
    // libsndfile describes the container and the encoding separately, so it is asked once for
    // each; a part it does not know is left out of the name.
    SF_FORMAT_INFO info{};
    info.format = part;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) == 0 && info.name) {
      if (!name.empty()) name += ", ";
      name += info.name;
    }
  }
  return name;
}

// A sound file in memory for libsndfile, which seeks in what it reads and writes: a sound read
// from a pipe, and the WAV made, which is then written whole, so that it goes into a pipe or a
// log the shell appends to as well as into a file.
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

uint32_t get32(const unsigned char* at) {
  return at[0] | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

// The frames that a WAV file's data chunk claims, when the file holds fewer bytes than that:
// libsndfile takes such a file as the shorter sound it holds and says nothing. -1 when the file
// holds them all, or is no WAV, or gives no size (a stream's FFFFFFFFh).
int64_t frames_claimed_beyond(const unsigned char* head, size_t size, uint64_t file_size) {
  if (size < 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
    return -1;
  }
  uint32_t block_align = 0;
  for (size_t at = 12; at + 8 <= size;) {
    const uint32_t chunk = get32(head + at + 4);
    if (std::memcmp(head + at, "fmt ", 4) == 0 && at + 8 + 14 <= size) {
      block_align = head[at + 8 + 12] | uint32_t{head[at + 8 + 13]} << 8;
    }
    if (std::memcmp(head + at, "data", 4) == 0) {
      const uint64_t held = file_size > at + 8 ? file_size - (at + 8) : 0;
      if (block_align == 0 || chunk == 0xFFFFFFFF || chunk <= held) return -1;
      return chunk / block_align;
    }
    at += 8 + uint64_t{chunk} + (chunk & 1);
  }
  return -1;
}

// Larger sound files than this are not read from a pipe: a file can be read in part, a pipe
// only whole.
constexpr uint64_t kLargestPipedSound = uint64_t{1} << 28;

// What libsndfile reads from: the file's descriptor, or the pipe's bytes. It outlives the
// SoundFile.
struct SoundInput {
  int fd = -1;
  MemoryFile memory;
  int64_t claimed_frames = -1;  // a WAV's data chunk's frames, where the file holds fewer
  ~SoundInput() {
    if (fd >= 0) ::close(fd);
  }
};

// The sound file opened, or its fault said as the picture importer says it: the file named,
// what is wrong in plain words, libsndfile's own words after them where they add to it. It is
// opened once, without waiting: a file is read where the sample lies, a pipe (/dev/stdin) whole
// into memory; given bytes are taken as a pipe's.
SoundFile open_sound(const std::string& path, SF_INFO& info, SoundInput& input,
                     const std::string* given) {
  MemoryFile& memory = input.memory;
  struct stat status {};
  if (given == nullptr) {
    input.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (input.fd < 0) throw ImportError(path + ": cannot be opened (" + std::strerror(errno) + ")");
    if (::fstat(input.fd, &status) != 0) status.st_mode = 0;
  } else {
    status.st_mode = S_IFIFO;
    memory.bytes.assign(given->begin(), given->end());
  }
  const int fd = input.fd;
  const bool pipe = S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
  const char* kind = S_ISDIR(status.st_mode)                              ? "a directory"
                     : S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) ? "a device"
                     : S_ISREG(status.st_mode) || pipe                    ? nullptr
                                                                          : "not a regular file";
  std::string fault;
  if (kind != nullptr) {
    throw ImportError(path + ": is " + kind + ", not a file");
  }
  if (pipe && given == nullptr) {
    std::string bytes;
    const bool read = content_tools::read_open_input(fd, true, kLargestPipedSound, bytes, fault);
    if (!read) throw ImportError(path + ": " + fault);
    memory.bytes.assign(bytes.begin(), bytes.end());
  } else if (!pipe) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  const bool empty = pipe ? memory.bytes.empty() : status.st_size == 0;
  {
    unsigned char head[1 << 12];
    size_t size = 0;
    if (pipe) {
      size = std::min(sizeof head, memory.bytes.size());
      if (size > 0) std::memcpy(head, memory.bytes.data(), size);
    } else {
      const ssize_t got = ::pread(fd, head, sizeof head, 0);
      size = got > 0 ? static_cast<size_t>(got) : 0;
    }
    const uint64_t file_size = pipe ? memory.bytes.size() : static_cast<uint64_t>(status.st_size);
    input.claimed_frames = frames_claimed_beyond(head, size, file_size);
  }
  const std::string unreadable = "not a sound file show-import can read (WAV, FLAC or OGG)";
  if (empty) throw ImportError(path + ": empty, " + unreadable);
  SF_VIRTUAL_IO io{memory_length, memory_seek, memory_read, memory_write, memory_tell};
  SoundFile file(pipe ? sf_open_virtual(&io, SFM_READ, &info, &memory)
                      : sf_open_fd(fd, SFM_READ, &info, SF_FALSE),
                 sf_close);
  if (!file) {
    std::string words = sf_strerror(nullptr);
    if (!words.empty() && words.back() == '.') words.pop_back();
    throw ImportError(path + ": " + unreadable + ": " + words);
  }
  return file;
}

SampleImport import_from(const std::string& path, const std::string* given, size_t length,
                         double from_seconds, SoundSource& source, bool pad_cut) {
  SF_INFO info{};
  SoundInput input;
  const SoundFile file = open_sound(path, info, input, given);
  // libsndfile gives the largest count for a length it could not find (an OGG cut short), and
  // a WAV's frames as the file holds them, however many its data chunk claims.
  int64_t frames = info.frames < SF_COUNT_MAX ? info.frames : -1;
  if (input.claimed_frames > info.frames) frames = input.claimed_frames;
  source = {path, format_name(info.format), info.samplerate, info.channels, frames};
  const SoundWindow window = sample_window(source, length, from_seconds);
  if (window.first > 0 && sf_seek(file.get(), window.first, SEEK_SET) != window.first) {
    throw ImportError(path + ": cannot seek to --from: " + sf_strerror(file.get()));
  }
  std::vector<float> interleaved(static_cast<size_t>(window.count) * size_t(info.channels));
  const sf_count_t got =
      std::max<sf_count_t>(0, sf_readf_float(file.get(), interleaved.data(), window.count));
  if (got < window.count) {
    // Fewer frames decode than the file claims up to what the sample takes: it ends early.
    std::string reason;
    if (sf_error(file.get()) != SF_ERR_NO_ERROR) {
      reason = sf_strerror(file.get());  // its words, where it has any ("No Error." is none)
      if (!reason.empty() && reason.back() == '.') reason.pop_back();
      reason = " (" + reason + ")";
    }
    const int64_t end = window.first + got;
    const std::string where =
        frames > 0 ? std::to_string(end) + " of the " + std::to_string(frames) +
                         " frames its header gives could be decoded"
                   : std::to_string(end) + " frames could be decoded and its length cannot be found";
    if (!pad_cut || got < 1) {
      throw ImportError(path + ": cut short: " + where + reason +
                        (got < 1 ? "" : "; --pad-cut takes what there is and pads it with silence"));
    }
    SampleImport sample = fit_sample(source, window, interleaved.data(), got, length);
    sample.decoded_frames = end;
    return sample;
  }
  return fit_sample(source, window, interleaved.data(), got, length);
}

}  // namespace

SampleImport import_sample(const std::string& path, size_t length, double from_seconds,
                           SoundSource& source, bool pad_cut) {
  return import_from(path, nullptr, length, from_seconds, source, pad_cut);
}

SampleImport import_sample_bytes(const std::string& name, const std::string& bytes,
                                 size_t length, double from_seconds, SoundSource& source,
                                 bool pad_cut) {
  return import_from(name, &bytes, length, from_seconds, source, pad_cut);
}

void write_sample_wav(const std::string& path, const std::vector<uint8_t>& samples) {
  const std::string bytes = sample_wav_bytes(samples);
  write_output(path, std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

}  // namespace show_import
