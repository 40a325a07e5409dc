/*
 * Checks a PNG's outer structure in memory and records what decoding needs, without touching the
 * compressed data. open() resets the object, tests the signature and lets walk_chunks fill chunks_
 * and header_ up to the IEND chunk. The decode methods rely on that walk for chunk bounds and call
 * decodable() before anything else. place_of() turns a reading position back into the chunk that a
 * message should name.
 */
#include "host/content/formats/png_file.h"

#include <cstring>

namespace content_tools {

using png_bytes::be32;
using png_bytes::read_at;
using png_bytes::truncated_after;

namespace {

constexpr uint64_t kSignatureBytes = 8;
constexpr uint8_t kSignature[kSignatureBytes] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint64_t kChunkOverhead = 12;  // length, type and CRC
constexpr uint32_t kLargestChunk = 0x7FFFFFFF;
constexpr uint32_t kHeaderBytes = 13;

bool is_chunk_type(const uint8_t* p) {
  for (int i = 0; i < 4; ++i) {
    const bool letter = (p[i] >= 'A' && p[i] <= 'Z') || (p[i] >= 'a' && p[i] <= 'z');
    if (!letter) return false;
  }
  return true;
}

}  // namespace

uint32_t png_bytes::be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

std::string png_bytes::truncated_after(uint64_t size) {
  return "truncated after byte " + std::to_string(size);
}

bool png_bytes::read_at(std::string_view bytes, uint64_t offset, uint8_t* out, size_t count) {
  // The first test keeps the subtraction from wrapping, and no sum of offset and count is formed
  // that could overflow. At size 10, offset 8 and count 4 only 2 bytes are left, so it fails and
  // out is untouched.
  if (offset > bytes.size() || bytes.size() - offset < count) return false;
  std::memcpy(out, bytes.data() + offset, count);
  return true;
}

bool PngFile::open(std::string_view bytes, ContentFault& fault) {
  chunks_.clear();
  header_ = PngHeader{};
  bytes_ = bytes;
  uint8_t signature[kSignatureBytes] = {};
  if (!read_at(bytes_, 0, signature, kSignatureBytes) ||
      std::memcmp(signature, kSignature, kSignatureBytes) != 0) {
    fault.place = "signature";
    fault.fault = "not a PNG file";
    return false;
  }
  return walk_chunks(fault);
}

bool PngFile::walk_chunks(ContentFault& fault) {
  const uint64_t size = bytes_.size();
  auto fail = [&](const std::string& place, const std::string& what) {
    fault.place = place;
    fault.fault = what;
    return false;
  };
  for (uint64_t at = kSignatureBytes;;) {
    const std::string where = " at byte " + std::to_string(at);
    uint8_t head[8] = {};
    // The data stopped neatly between two chunks; a stop within a chunk's first 8 bytes is the
    // next fault.
    if (at == size) return fail("chunks", truncated_after(size) + ", before the IEND chunk");
    if (!read_at(bytes_, at, head, sizeof head))
      return fail("chunk" + where, truncated_after(size));
    if (!is_chunk_type(head + 4)) {
      return fail("chunk" + where, "bad chunk: its type is not four letters");
    }
    Chunk chunk{std::string(reinterpret_cast<const char*>(head + 4), 4), at, 0};
    const std::string place = "chunk " + chunk.type + where;
    const uint32_t length = be32(head);
    if (length > kLargestChunk) {
      return fail(place, "bad chunk: length " + std::to_string(length) + " is more than 2^31 - 1");
    }
    // Worked out in 64 bits, so a large length cannot wrap past the size test. An IHDR at byte 8
    // with 13 bytes of data ends at 33, where the next chunk starts.
    chunk.end = at + kChunkOverhead + length;
    if (chunk.end > size) return fail(place, truncated_after(size));
    if (chunks_.empty()) {
      uint8_t ihdr[kHeaderBytes] = {};
      if (chunk.type != "IHDR" || length != kHeaderBytes ||
          !read_at(bytes_, at + 8, ihdr, kHeaderBytes)) {
        return fail(place, "bad chunk: a PNG starts with its IHDR chunk of 13 bytes");
      }
      header_.width = be32(ihdr);
      header_.height = be32(ihdr + 4);
      header_.bit_depth = ihdr[8];
      header_.colour_type = ihdr[9];
      header_.interlaced = ihdr[12] != 0;
    }
    chunks_.push_back(chunk);
    // IEND is in the list too, and bytes after it are not looked at.
    if (chunk.type == "IEND") return true;
    at = chunk.end;
  }
}

// The chunk that holds the last byte read.
std::string PngFile::place_of(uint64_t offset) const {
  for (const Chunk& chunk : chunks_) {
    // offset counts the bytes read, so it is one past the last of them. That is why start is
    // excluded and end included: with IHDR from 8 to 33, offset 33 still names IHDR and 34 the
    // chunk after it.
    if (offset > chunk.start && offset <= chunk.end) {
      return "chunk " + chunk.type + " at byte " + std::to_string(chunk.start);
    }
  }
  return offset <= kSignatureBytes ? "signature" : "byte " + std::to_string(offset);
}

bool PngFile::decodable(ContentFault& fault) const {
  // Set in advance for both refusals and cleared again on success, so a later fault does not
  // inherit it.
  fault.place = "header";
  if (header_.colour_type != PngHeader::kIndexedColour) {
    fault.fault = "not an indexed (palette) PNG (colour type " +
                  std::to_string(header_.colour_type) + ")";
    return false;
  }
  if (header_.bit_depth > 8) {  // one byte a pixel holds no more
    fault.fault = std::to_string(header_.bit_depth) + " bits a pixel, more than a palette has";
    return false;
  }
  fault.place.clear();
  return true;
}

}  // namespace content_tools
