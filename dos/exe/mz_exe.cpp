/*
 * Judges the layout of a one-segment program and turns it into the MZ header that DOS loads it by.
 * mz_header checks nothing itself, so layout_fault has to come back empty for the same layout
 * first. Both round memory up to 16-byte paragraphs, while the file is counted in 512-byte pages.
 */
#include "dos/exe/mz_exe.h"

namespace dos_tools {
namespace {

constexpr uint32_t kPageBytes = 512;
constexpr uint32_t kParagraphBytes = 16;

uint32_t paragraphs(uint32_t bytes) {
  return (bytes + kParagraphBytes - 1) / kParagraphBytes;
}

// Low byte first, as the MZ header stores its words; bits above the sixteenth are dropped.
void put16(std::array<uint8_t, kHeaderBytes>& h, size_t at, uint32_t value) {
  h[at] = static_cast<uint8_t>(value & 0xFF);
  h[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

}  // namespace

uint32_t memory_needed(const ExeLayout& layout) {
  // For 1033 bytes: 65 paragraphs make 1040, and the PSP brings it to 1296.
  return kPspBytes + paragraphs(layout.memory_bytes) * kParagraphBytes;
}

std::string layout_fault(const ExeLayout& layout) {
  // Keeps the paragraph subtraction in mz_header from wrapping.
  if (layout.memory_bytes < layout.load_bytes) return "the image ends before the load module";
  if (layout.entry >= layout.load_bytes) return "the entry lies outside the load module";
  if (layout.stack_top == 0 || layout.stack_top % 2 != 0) return "the stack top is not a word";
  if (memory_needed(layout) > kConventionalMemoryLimit) {
    return "the program needs " + std::to_string(memory_needed(layout) / 1024) +
           " KB of conventional memory, more than the " +
           std::to_string(kConventionalMemoryLimit / 1024) + " KB that DOS leaves free";
  }
  // The header counts pages in 16 bits, so 0xFFFF pages is the most it can describe.
  if (kHeaderBytes + layout.load_bytes > 0xFFFF * kPageBytes) return "the file is too large";
  return {};
}

std::array<uint8_t, kHeaderBytes> mz_header(const ExeLayout& layout) {
  // Zeroed first, since no field below covers the last four bytes, 0x1C to 0x1F.
  std::array<uint8_t, kHeaderBytes> h{};
  const uint32_t file_bytes = kHeaderBytes + layout.load_bytes;
  // Each size is rounded before subtracting: 1033 and 1000 bytes give 65 - 63 = 2, but 1004 and
  // 1000 give 0, as the last loaded paragraph already holds the rest.
  const uint32_t extra = paragraphs(layout.memory_bytes) - paragraphs(layout.load_bytes);
  h[0] = 'M';
  h[1] = 'Z';
  put16(h, 0x02, file_bytes % kPageBytes);                     // bytes in the last page
  put16(h, 0x04, (file_bytes + kPageBytes - 1) / kPageBytes);  // pages, the last one partly
  put16(h, 0x06, 0);                                           // relocations
  put16(h, 0x08, kHeaderBytes / kParagraphBytes);              // header paragraphs
  put16(h, 0x0A, extra);                                       // at least the zero tail
  put16(h, 0x0C, extra);                                       // and no more
  put16(h, 0x0E, 0);                                           // SS, at the load segment
  put16(h, 0x10, layout.stack_top);                            // SP
  put16(h, 0x12, 0);                                           // checksum, unused by DOS
  put16(h, 0x14, layout.entry);                                // IP
  put16(h, 0x16, 0);                                           // CS, at the load segment
  put16(h, 0x18, 0x1C);                                        // the (empty) relocation table
  put16(h, 0x1A, 0);                                           // overlay number
  return h;
}

}  // namespace dos_tools
