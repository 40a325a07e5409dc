#include "host/outputs/png_writer.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "host/outputs/whole_file.h"

namespace host {
namespace {

// libdeflate's levels: 1 packs a mode 13h picture in half the time of zlib's level 1 or less, and
// smaller; 12 is its tightest.
constexpr int kFastLevel = 1;
constexpr int kSmallLevel = 12;

constexpr int kSlotBits = 10;  // 1,024 slots for at most 256 colours: short probe runs
constexpr uint32_t kEmptySlot = 0xFFFFFFFFu;

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kColourTypeRgb = 2;
constexpr uint8_t kColourTypePalette = 3;
constexpr uint8_t kFilterSub = 1;

void put32(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 24);
  at[1] = static_cast<uint8_t>(value >> 16);
  at[2] = static_cast<uint8_t>(value >> 8);
  at[3] = static_cast<uint8_t>(value);
}

// Sixteen bytes in a vector register, for the passes over every pixel of every recorded frame.
using Block = uint8_t __attribute__((vector_size(16)));

// The highest of size bytes, a Block at a time.
uint8_t highest_byte(const uint8_t* bytes, size_t size) {
  Block lanes = {};
  size_t at = 0;
  for (; at + sizeof(Block) <= size; at += sizeof(Block)) {
    Block block;
    std::memcpy(&block, bytes + at, sizeof block);
    lanes = block > lanes ? block : lanes;
  }
  uint8_t highest = 0;
  for (; at < size; ++at) highest = std::max(highest, bytes[at]);
  for (size_t i = 0; i < sizeof(Block); ++i) highest = std::max(highest, uint8_t(lanes[i]));
  return highest;
}

// Up to this many repeated colours are merged by comparing 16 bytes at a time with each; more by
// looking each byte up.
constexpr int kFewRepeats = 8;

// Replaces each byte from[i] by to[i] (count of them).
void replace_bytes(uint8_t* bytes, size_t size, const uint8_t* from, const uint8_t* to,
                   int count) {
  Block froms[kFewRepeats], tos[kFewRepeats];
  for (int i = 0; i < count; ++i) {
    froms[i] = Block{} + from[i];
    tos[i] = Block{} + to[i];
  }
  size_t at = 0;
  for (; at + sizeof(Block) <= size; at += sizeof(Block)) {
    Block block;
    std::memcpy(&block, bytes + at, sizeof block);
    Block merged = block;
    for (int i = 0; i < count; ++i) {
      merged = block == froms[i] ? tos[i] : merged;
    }
    std::memcpy(bytes + at, &merged, sizeof merged);
  }
  for (; at < size; ++at) {
    for (int i = 0; i < count; ++i) {
      if (bytes[at] == from[i]) {
        bytes[at] = to[i];
        break;
      }
    }
  }
}

// Replaces each byte by its entry in table, 8 bytes to a load and a store.
void look_up_bytes(uint8_t* bytes, size_t size, const uint8_t (&table)[256]) {
  size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    uint64_t eight;
    std::memcpy(&eight, bytes + at, 8);
    const auto entry = [&](int shift) { return uint64_t{table[(eight >> shift) & 0xFF]} << shift; };
    const uint64_t looked_up = entry(0) | entry(8) | entry(16) | entry(24) | entry(32) |
                               entry(40) | entry(48) | entry(56);
    std::memcpy(bytes + at, &looked_up, 8);
  }
  for (; at < size; ++at) bytes[at] = table[bytes[at]];
}

}  // namespace

PngWriter::PngWriter(PngPacking packing)
    : compressor_(
          libdeflate_alloc_compressor(packing == PngPacking::fast ? kFastLevel : kSmallLevel)) {
  if (compressor_ == nullptr) throw std::bad_alloc();
}

PngWriter::~PngWriter() {
  libdeflate_free_compressor(compressor_);
}

bool PngWriter::index_colours(const uint32_t* rgb, int width, int height, int line_step) {
  slots_.assign(size_t{1} << kSlotBits, kEmptySlot);
  palette_.clear();
  rows_.resize(static_cast<size_t>(width + 1) * height);
  // A slot holds the colour in its low 24 bits and its index in the high 8. Each pixel is looked
  // up afresh: in a picture the colour changes too often for a branch on it to pay. The table
  // is reached through a local pointer, which the byte stores cannot be taken to change.
  uint32_t* const slots = slots_.data();
  uint8_t* out = rows_.data();
  for (int y = 0; y < height; ++y) {
    const uint32_t* line = rgb + static_cast<size_t>(y) * line_step * width;
    *out++ = 0;  // filter: none
    for (int x = 0; x < width; ++x) {
      const uint32_t colour = line[x] & 0xFFFFFF;
      uint32_t slot = (colour * 2654435761u) >> (32 - kSlotBits);
      uint32_t entry = slots[slot];
      while ((entry & 0xFFFFFF) != colour || entry == kEmptySlot) {
        if (entry == kEmptySlot) {
          const size_t index = palette_.size() / 3;
          if (index == 256) return false;
          entry = slots[slot] = colour | static_cast<uint32_t>(index << 24);
          palette_.push_back(static_cast<uint8_t>(colour >> 16));
          palette_.push_back(static_cast<uint8_t>(colour >> 8));
          palette_.push_back(static_cast<uint8_t>(colour));
          break;
        }
        slot = (slot + 1) & ((1u << kSlotBits) - 1);
        entry = slots[slot];
      }
      out[x] = static_cast<uint8_t>(entry >> 24);
    }
    out += width;
  }
  return true;
}

void PngWriter::pack_rgb(const uint32_t* rgb, int width, int height, int line_step) {
  rows_.resize(static_cast<size_t>(width * 3 + 1) * height);
  uint8_t* out = rows_.data();
  for (int y = 0; y < height; ++y) {
    const uint32_t* line = rgb + static_cast<size_t>(y) * line_step * width;
    // Filter Sub: each byte as the difference from the same component of the pixel to its
    // left, which makes the smooth runs of a picture pack several times smaller.
    *out++ = kFilterSub;
    uint32_t left = 0;
    for (int x = 0; x < width; ++x) {
      const uint32_t pixel = line[x];
      out[0] = static_cast<uint8_t>((pixel >> 16) - (left >> 16));
      out[1] = static_cast<uint8_t>((pixel >> 8) - (left >> 8));
      out[2] = static_cast<uint8_t>(pixel - left);
      left = pixel;
      out += 3;
    }
  }
}

PictureRows picture_rows(const emulator::DisplayFrame& frame, bool scanlines) {
  const int line_step = frame.text_mode || scanlines ? 1 : 2;
  return {line_step, frame.height / line_step};
}

bool PngWriter::write(const std::string& path, const emulator::DisplayFrame& frame, bool scanlines) {
  const PictureRows rows = picture_rows(frame, scanlines);
  pack_picture(frame.rgb, frame.width, rows.height, rows.line_step);
  error_ = write_whole_file(path, file_.data(), file_.size());
  return error_.empty();
}

const std::vector<uint8_t>& PngWriter::pack_rows(const uint32_t* rgb, int width, int height) {
  pack_picture(rgb, width, height, 1);
  return file_;
}

void PngWriter::pack_picture(const uint32_t* rgb, int width, int height, int line_step) {
  const bool indexed = index_colours(rgb, width, height, line_step);
  if (!indexed) pack_rgb(rgb, width, height, line_step);
  encode(rows_.data(), rows_.size(), width, height, indexed);
}

int PngWriter::merge_equal_colours(uint8_t* rows, int width, int height,
                                   const uint32_t* palette) {
  slots_.assign(size_t{1} << kSlotBits, kEmptySlot);
  uint8_t first_of[256];
  bool repeats = false;
  for (int i = 0; i < 256; ++i) {
    const uint32_t colour = palette[i] & 0xFFFFFF;
    uint32_t slot = (colour * 2654435761u) >> (32 - kSlotBits);
    while (slots_[slot] != kEmptySlot && (slots_[slot] & 0xFFFFFF) != colour) {
      slot = (slot + 1) & ((1u << kSlotBits) - 1);
    }
    if (slots_[slot] == kEmptySlot) slots_[slot] = colour | static_cast<uint32_t>(i) << 24;
    first_of[i] = static_cast<uint8_t>(slots_[slot] >> 24);
    repeats |= first_of[i] != i;
  }
  // The rows as one run of bytes: a filter byte is 0, which stays 0 and is never the highest.
  const size_t size = static_cast<size_t>(width + 1) * height;
  const uint8_t highest = highest_byte(rows, size);
  // Only indices that the rows can hold need merging: none or a few in most frames.
  uint8_t from[kFewRepeats], to[kFewRepeats];
  int used_repeats = 0;
  for (int i = 0; i <= highest; ++i) {
    if (first_of[i] == i) continue;
    if (used_repeats < kFewRepeats) {
      from[used_repeats] = static_cast<uint8_t>(i);
      to[used_repeats] = first_of[i];
    }
    ++used_repeats;
  }
  if (!repeats || used_repeats == 0) return highest;
  if (used_repeats <= kFewRepeats) {
    replace_bytes(rows, size, from, to, used_repeats);
  } else {
    look_up_bytes(rows, size, first_of);
  }
  // Indices only move down: the highest stays when it is the first of its colour.
  return first_of[highest] == highest ? highest : highest_byte(rows, size);
}

const std::vector<uint8_t>& PngWriter::pack_indexed_rows(uint8_t* rows, int width, int height,
                                                         const uint32_t* palette) {
  const int colours = merge_equal_colours(rows, width, height, palette) + 1;
  palette_.resize(static_cast<size_t>(colours) * 3);
  for (int i = 0; i < colours; ++i) {
    palette_[3 * i] = static_cast<uint8_t>(palette[i] >> 16);
    palette_[3 * i + 1] = static_cast<uint8_t>(palette[i] >> 8);
    palette_[3 * i + 2] = static_cast<uint8_t>(palette[i]);
  }
  encode(rows, static_cast<size_t>(width + 1) * height, width, height, true);
  return file_;
}

void PngWriter::add_chunk(const char (&type)[5], const uint8_t* data, size_t size) {
  const size_t start = file_.size();
  file_.resize(start + 12 + size);
  uint8_t* chunk = file_.data() + start;
  put32(chunk, static_cast<uint32_t>(size));
  std::memcpy(chunk + 4, type, 4);
  if (size > 0) std::memcpy(chunk + 8, data, size);
  put32(chunk + 8 + size, libdeflate_crc32(0, chunk + 4, 4 + size));
}

void PngWriter::encode(const uint8_t* rows, size_t size, int width, int height, bool indexed) {
  uint8_t header[13];
  put32(header, static_cast<uint32_t>(width));
  put32(header + 4, static_cast<uint32_t>(height));
  header[8] = 8;  // bits per sample
  header[9] = indexed ? kColourTypePalette : kColourTypeRgb;
  header[10] = 0;  // deflate
  header[11] = 0;  // the standard filters
  header[12] = 0;  // not interlaced
  deflated_.resize(libdeflate_zlib_compress_bound(compressor_, size));
  deflated_.resize(
      libdeflate_zlib_compress(compressor_, rows, size, deflated_.data(), deflated_.size()));

  file_.assign(kSignature, kSignature + sizeof kSignature);
  add_chunk("IHDR", header, sizeof header);
  if (indexed) add_chunk("PLTE", palette_.data(), palette_.size());
  add_chunk("IDAT", deflated_.data(), deflated_.size());
  add_chunk("IEND", nullptr, 0);
}

}  // namespace host
