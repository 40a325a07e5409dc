// Lays out the boot floppy of a Bochs run: the boot sector, the minimal DOS (kernel.S) with its
// parameter block filled in, and the DOS executable, one after the other on a 1.44 MB image.
//   make_floppy BOOT.BIN KERNEL.BIN PROGRAM.EXE OUT.IMG [--keys LIST] [--max-time T]
// --keys takes the shows' form (T:KEY,..., T in ms or with an s), counted from the program's
// start; --max-time bounds the run (default 60s). Status 0 when the image is written, 1 when a
// file cannot be used, 2 on bad usage.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/options/key_names.h"
#include "host/options/options.h"

namespace {

constexpr size_t kSectorBytes = 512;
constexpr size_t kFloppySectors = 2880;
// The boot sector's word that counts the kernel's sectors (boot.S).
constexpr size_t kKernelSectorsAt = 0x1F8;
// The kernel's parameter block (kernel.S) and the room it has below the program's environment
// at 0400:0000, loaded at 0060:0000.
constexpr size_t kExeLbaAt = 0x08, kExeBytesAt = 0x0A, kMaxTicksAt = 0x0E, kPatternAt = 0x10,
                 kJunkAt = 0x14, kKeyCountAt = 0x16, kPathAt = 0x18, kKeysAt = 0x28;
constexpr size_t kPathBytes = 16, kMaxKeyBytes = 128;
constexpr size_t kKernelRoom = 0x4000 - 0x600;
// What DOS leaves: memory after the program as it was, here a pattern that is no valid pointer
// or count, and junk in the high halves of the registers (also FS and GS).
constexpr uint32_t kFillPattern = 0xE5C3A55A;
constexpr uint16_t kHighJunk = 0xB5A7;
// The timer ticks 1,193,182 / 65,536 times a second.
constexpr double kTickNs = 65536.0 / 1193182.0 * 1e9;

std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  return {std::istreambuf_iterator<char>(in), {}};
}

void put16(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  bytes[at] = uint8_t(value);
  bytes[at + 1] = uint8_t(value >> 8);
}

void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  put16(bytes, at, value & 0xFFFF);
  put16(bytes, at + 2, value >> 16);
}

struct KeyByte {
  uint16_t tick;
  uint8_t code;
};

// Each key is pressed and released: its make code then its break code, with the E0 prefix
// before each for an extended key, all due at the tick of its time.
std::vector<KeyByte> key_bytes(const std::string& list) {
  std::vector<KeyByte> bytes;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    const std::string entry = list.substr(start, end - start);
    start = end + 1;
    if (entry.empty()) continue;
    const size_t colon = entry.find(':');
    if (colon == std::string::npos) throw std::invalid_argument("key " + entry + " needs T:KEY");
    const std::optional<int64_t> at_ns = host::parse_time_ns(entry.substr(0, colon));
    const auto key = host::key_by_name(entry.substr(colon + 1));
    if (!at_ns) throw std::invalid_argument("bad time in key " + entry);
    if (!key) throw std::invalid_argument("unknown key name in " + entry);
    const uint16_t tick = static_cast<uint16_t>(std::min(double(*at_ns) / kTickNs, 65535.0));
    for (const bool release : {false, true}) {
      if (key->extended) bytes.push_back({tick, 0xE0});
      bytes.push_back({tick, static_cast<uint8_t>(key->make | (release ? 0x80 : 0))});
    }
  }
  std::stable_sort(bytes.begin(), bytes.end(),
                   [](const KeyByte& a, const KeyByte& b) { return a.tick < b.tick; });
  if (bytes.size() > kMaxKeyBytes) throw std::invalid_argument("too many keys");
  return bytes;
}

// "A:\NAME.EXE": the program's name in the environment, as DOS writes it.
std::string dos_path(const std::string& program) {
  std::string name = std::filesystem::path(program).filename().string();
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (name.size() > 12) throw std::runtime_error(program + ": not an 8.3 DOS file name");
  return "A:\\" + name;
}

int run(int argc, char** argv) {
  std::vector<std::string> files;
  std::string keys;
  int64_t max_ns = 60'000'000'000;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if ((arg == "--keys" || arg == "--max-time") && i + 1 < argc) {
      const std::string value = argv[++i];
      if (arg == "--keys") {
        keys = value;
      } else {
        const std::optional<int64_t> ns = host::parse_time_ns(value);
        if (!ns) throw std::invalid_argument("bad --max-time " + value);
        max_ns = *ns;
      }
    } else if (arg.starts_with("--")) {
      throw std::invalid_argument("unknown option " + std::string(arg));
    } else {
      files.emplace_back(arg);
    }
  }
  if (files.size() != 4) throw std::invalid_argument("needs BOOT KERNEL PROGRAM OUT");

  std::vector<uint8_t> boot = read_file(files[0]);
  std::vector<uint8_t> kernel = read_file(files[1]);
  const std::vector<uint8_t> exe = read_file(files[2]);
  if (boot.size() != kSectorBytes || boot[510] != 0x55 || boot[511] != 0xAA)
    throw std::runtime_error(files[0] + ": not a boot sector");
  if (kernel.size() < kKeysAt + 4 * kMaxKeyBytes || kernel.size() > kKernelRoom)
    throw std::runtime_error(files[1] + ": " + std::to_string(kernel.size()) +
                             " bytes, not a kernel that fits below 4000h");
  if (exe.size() < 28) throw std::runtime_error(files[2] + ": too short for an EXE");

  const size_t kernel_sectors = (kernel.size() + kSectorBytes - 1) / kSectorBytes;
  const size_t exe_lba = 1 + kernel_sectors;
  const size_t exe_sectors = (exe.size() + kSectorBytes - 1) / kSectorBytes;
  if (exe_lba + exe_sectors > kFloppySectors)
    throw std::runtime_error(files[2] + ": does not fit on a 1.44 MB floppy");

  put16(boot, kKernelSectorsAt, uint32_t(kernel_sectors));
  put16(kernel, kExeLbaAt, uint32_t(exe_lba));
  put32(kernel, kExeBytesAt, uint32_t(exe.size()));
  put16(kernel, kMaxTicksAt, uint32_t(std::min(double(max_ns) / kTickNs, 65535.0)));
  put32(kernel, kPatternAt, kFillPattern);
  put16(kernel, kJunkAt, kHighJunk);
  const std::string path = dos_path(files[2]);
  std::fill_n(kernel.begin() + kPathAt, kPathBytes, 0);
  std::copy(path.begin(), path.end(), kernel.begin() + kPathAt);
  const std::vector<KeyByte> bytes = key_bytes(keys);
  put16(kernel, kKeyCountAt, uint32_t(bytes.size()));
  for (size_t i = 0; i < bytes.size(); ++i) {
    put16(kernel, kKeysAt + 4 * i, bytes[i].tick);
    kernel[kKeysAt + 4 * i + 2] = bytes[i].code;
  }

  std::vector<uint8_t> image(kFloppySectors * kSectorBytes);
  std::copy(boot.begin(), boot.end(), image.begin());
  std::copy(kernel.begin(), kernel.end(), image.begin() + kSectorBytes);
  std::copy(exe.begin(), exe.end(), image.begin() + long(exe_lba * kSectorBytes));
  std::ofstream out(files[3], std::ios::binary);
  out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  if (!out.flush()) throw std::runtime_error(files[3] + ": cannot be written");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr,
                 "make_floppy: %s\nusage: make_floppy BOOT.BIN KERNEL.BIN PROGRAM.EXE OUT.IMG "
                 "[--keys LIST] [--max-time T]\n",
                 e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_floppy: %s\n", e.what());
    return 1;
  }
}
