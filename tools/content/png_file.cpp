#include "tools/content/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace content_tools {
namespace {

constexpr uint64_t kSignatureBytes = 8;
constexpr uint64_t kChunkOverhead = 12;  // length, type and CRC
constexpr uint32_t kLargestChunk = 0x7FFFFFFF;
constexpr uint32_t kHeaderBytes = 13;

uint32_t be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

bool is_chunk_type(const uint8_t* p) {
  for (int i = 0; i < 4; ++i) {
    const bool letter = (p[i] >= 'A' && p[i] <= 'Z') || (p[i] >= 'a' && p[i] <= 'z');
    if (!letter) return false;
  }
  return true;
}

std::string truncated_after(uint64_t size) {
  return "truncated after byte " + std::to_string(size);
}

bool read_at(std::string_view bytes, uint64_t offset, uint8_t* out, size_t count) {
  if (offset > bytes.size() || bytes.size() - offset < count) return false;
  std::memcpy(out, bytes.data() + offset, count);
  return true;
}

// libpng reads through this, so a fault can be placed at the byte it was reading.
struct Reading {
  std::string_view bytes;
  uint64_t offset = 0;
  std::string message;
  std::vector<png_bytep> rows;  // here, not a local: a longjmp may not lose what it holds
};

void read_data(png_structp png, png_bytep out, size_t count) {
  auto* reading = static_cast<Reading*>(png_get_io_ptr(png));
  if (!read_at(reading->bytes, reading->offset, out, count)) {
    png_error(png, truncated_after(reading->bytes.size()).c_str());
  }
  reading->offset += count;
}

void on_error(png_structp png, png_const_charp message) {
  static_cast<Reading*>(png_get_error_ptr(png))->message = message;
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

struct ReadStruct {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~ReadStruct() { png_destroy_read_struct(&png, &info, nullptr); }
};

}  // namespace

bool PngFile::open(std::string_view bytes, ContentFault& fault) {
  chunks_.clear();
  header_ = PngHeader{};
  bytes_ = bytes;
  uint8_t signature[kSignatureBytes] = {};
  if (!read_at(bytes_, 0, signature, kSignatureBytes) ||
      png_sig_cmp(signature, 0, kSignatureBytes) != 0) {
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
    // Equality is enough here: at is 8 after a whole signature, or the end of a chunk already
    // checked against size, so it cannot lie beyond size.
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
    // The sum is taken in 64 bits, so a length near 2^31 cannot wrap it back inside the file. The
    // CRC is stepped over, not compared.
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
    if (chunk.type == "IEND") return true;
    at = chunk.end;
  }
}

// The chunk that holds the last byte read.
std::string PngFile::place_of(uint64_t offset) const {
  // offset counts the bytes read so far, so a chunk's start still belongs to what came before it
  // and its end belongs to the chunk. With IHDR from 8 to 33, offset 33 gives IHDR and 34 gives
  // the next chunk.
  for (const Chunk& chunk : chunks_) {
    if (offset > chunk.start && offset <= chunk.end) {
      return "chunk " + chunk.type + " at byte " + std::to_string(chunk.start);
    }
  }
  return offset <= kSignatureBytes ? "signature" : "byte " + std::to_string(offset);
}

bool PngFile::decode(IndexedPicture& picture, ContentFault& fault) {
  picture = IndexedPicture{};
  auto fail = [&](const std::string& place, const std::string& what) {
    fault.place = place;
    fault.fault = what;
    return false;
  };
  if (header_.colour_type != PngHeader::kIndexedColour) {
    return fail("header", "not an indexed (palette) PNG (colour type " +
                              std::to_string(header_.colour_type) + ")");
  }
  if (header_.bit_depth > 8) {  // one byte a pixel holds no more
    return fail("header",
                std::to_string(header_.bit_depth) + " bits a pixel, more than a palette has");
  }
  Reading reading{bytes_, 0, {}, {}};
  ReadStruct read;
  read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reading, on_error, on_warning);
  if (read.png) read.info = png_create_info_struct(read.png);
  if (!read.png || !read.info) return fail("", "cannot be decoded (out of memory)");
  // libpng reports a fault by longjmp; everything with a destructor exists before this point.
  if (setjmp(png_jmpbuf(read.png))) {
    std::string message = reading.message;
    const std::string place = place_of(reading.offset);
    // libpng starts a chunk's fault with the chunk's name, which the place already gives.
    const size_t colon = message.find(": ");
    if (colon == 4 && place.compare(0, 10, "chunk " + message.substr(0, 4)) == 0) {
      message.erase(0, colon + 2);
    }
    return fail(place, message);
  }
  png_set_read_fn(read.png, &reading, read_data);
  png_read_info(read.png, read.info);
  png_colorp entries = nullptr;
  int entry_count = 0;
  png_get_PLTE(read.png, read.info, &entries, &entry_count);
  for (int i = 0; i < entry_count; ++i) {
    picture.palette_rgb8.insert(picture.palette_rgb8.end(),
                                {entries[i].red, entries[i].green, entries[i].blue});
  }
  if (header_.bit_depth < 8) png_set_packing(read.png);
  png_set_interlace_handling(read.png);
  png_read_update_info(read.png, read.info);
  picture.width = static_cast<int>(header_.width);
  picture.height = static_cast<int>(header_.height);
  picture.pixels.resize(static_cast<size_t>(header_.width) * header_.height);
  reading.rows.resize(header_.height);
  for (uint32_t y = 0; y < header_.height; ++y) {
    reading.rows[y] = picture.pixels.data() + static_cast<size_t>(y) * header_.width;
  }
  png_read_image(read.png, reading.rows.data());
  png_read_end(read.png, nullptr);
  return true;
}

}  // namespace content_tools
