/*
 * Puts another image into a finished DOS executable held in memory. The header is read back and
 * compared with the file's length and the caller's sizes, and the copy is the last step, so a
 * refusal leaves exe untouched.
 */
#include "dos/exe/exe_export.h"

#include <cstring>

#include "dos/exe/mz_exe.h"

namespace dos_tools {
namespace {

constexpr uint32_t kPageBytes = 512;
constexpr uint32_t kParagraphBytes = 16;

uint32_t le16(const std::string& bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8;
}

uint32_t paragraphs(uint64_t bytes) {
  return static_cast<uint32_t>((bytes + kParagraphBytes - 1) / kParagraphBytes);
}

}  // namespace

std::string replace_image(std::string& exe, const uint8_t* image, size_t image_bytes,
                          size_t image_size) {
  if (exe.size() < kHeaderBytes || exe[0] != 'M' || exe[1] != 'Z') return "not a DOS executable";
  const uint32_t last_page = le16(exe, 0x02);
  const uint32_t pages = le16(exe, 0x04);
  // A last page of 0 bytes means a full one: 2 pages and 0 give 1024 bytes, 3 pages and 8 give
  // 1032.
  const uint32_t file_bytes = last_page == 0 ? pages * kPageBytes : (pages - 1) * kPageBytes + last_page;
  if (file_bytes != exe.size() || le16(exe, 0x08) * kParagraphBytes != kHeaderBytes ||
      le16(exe, 0x06) != 0) {
    return "not an executable of this build (its header does not describe the file)";
  }
  const uint64_t load_bytes = exe.size() - kHeaderBytes;
  // The size test stands first because the unsigned subtraction after it would wrap.
  if (image_bytes > load_bytes || (load_bytes - image_bytes) % kParagraphBytes != 0) {
    return "holds no image of " + std::to_string(image_bytes) + " initial bytes";
  }
  const uint64_t image_start = load_bytes - image_bytes;
  // With 1000 bytes loaded and an image ending at 1033, this is 65 - 63 = 2 paragraphs.
  const uint32_t tail = paragraphs(image_start + image_size) - paragraphs(load_bytes);
  if (le16(exe, 0x0A) != tail || le16(exe, 0x0C) != tail) {
    return "its image is not of " + std::to_string(image_size) + " bytes";
  }
  std::memcpy(&exe[kHeaderBytes + image_start], image, image_bytes);
  return {};
}

}  // namespace dos_tools
