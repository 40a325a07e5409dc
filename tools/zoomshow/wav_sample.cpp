/*
 * Loads the whole file, then steps from chunk to chunk until "data" and returns its bytes as they
 * are. The "fmt " chunk must come first, because it proves that those bytes are mono, 8 bits and
 * of the wanted rate. Other chunks are skipped, and each fault is thrown with the chunk and its
 * position.
 */
#include "tools/zoomshow/wav_sample.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "tools/content/file_fault.h"
#include "tools/zoomshow/content_error.h"

namespace zoomshow_tools {
namespace {

uint32_t le32(const uint8_t* p) {
  // The top byte is widened first: shifted by 24 as an int, a value from 80h up would reach the
  // sign bit.
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24;
}
uint16_t le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

std::vector<uint8_t> read_wav_sample(const std::string& path, uint32_t rate_hz) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ContentError(path, "file", content_tools::cannot_open_fault());
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  // The length is tested first, so the comparisons stay inside a short or empty file.
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    throw ContentError(path, "header", "not a RIFF WAVE file");
  }

  bool have_format = false;
  size_t pos = 12;
  // Fewer than 8 bytes cannot hold a chunk's id and size, so such a rest ends the walk.
  while (pos + 8 <= bytes.size()) {
    const uint8_t* chunk = bytes.data() + pos;
    const uint32_t size = le32(chunk + 4);
    const std::string id(reinterpret_cast<const char*>(chunk), 4);
    const std::string place = "chunk \"" + id + "\" at byte " + std::to_string(pos);
    // Checked before the body is touched, so the reads and the copy below stay within the file.
    if (pos + 8 + size > bytes.size()) {
      throw ContentError(path, place, "truncated after byte " + std::to_string(bytes.size()));
    }
    const uint8_t* body = chunk + 8;
    if (id == "fmt ") {
      // The last field read, the bits a sample, ends at byte 16 of the body.
      if (size < 16) throw ContentError(path, place, "too short for a PCM format");
      const uint16_t format = le16(body);
      const uint16_t channels = le16(body + 2);
      const uint32_t rate = le32(body + 4);
      const uint16_t bits = le16(body + 14);
      if (format != 1)
        throw ContentError(path, place, "not PCM (format " + std::to_string(format) + ")");
      if (channels != 1) {
        throw ContentError(path, place, std::to_string(channels) + " channels, expected mono");
      }
      if (bits != 8) {
        throw ContentError(path, place,
                           std::to_string(bits) + " bits a sample, expected 8 (unsigned)");
      }
      if (rate != rate_hz) {
        throw ContentError(
            path, place,
            "rate " + std::to_string(rate) + " Hz, expected " + std::to_string(rate_hz) + " Hz");
      }
      have_format = true;
    } else if (id == "data") {
      if (!have_format) throw ContentError(path, place, "comes before the \"fmt \" chunk");
      return std::vector<uint8_t>(body, body + size);
    }
    // A chunk of odd size is followed by a padding byte that its size leaves out. A 16-byte "fmt "
    // at 12 leads to 12 + 8 + 16 = 36; with 17 bytes the next chunk would start at 38.
    pos += 8 + size + (size & 1);
  }
  throw ContentError(path, "chunks", "no \"data\" chunk");
}

}  // namespace zoomshow_tools
