// PngFile::decode with libpng, for the native build.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "host/content/content_files.h"
#include "host/content/formats/png_file.h"

namespace content_tools {
namespace {

// libpng reads through this, so a fault can be placed at the byte it was reading.
struct Reading {
  std::string_view bytes;
  uint64_t offset = 0;
  std::string message;
  std::vector<png_bytep> rows;  // here, not a local: a longjmp may not lose what it holds
};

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

void read_data(png_structp png, png_bytep out, size_t count) {
  auto* reading = static_cast<Reading*>(png_get_io_ptr(png));
  if (!png_bytes::read_at(reading->bytes, reading->offset, out, count)) {
    png_error(png, png_bytes::truncated_after(reading->bytes.size()).c_str());
  }
  reading->offset += count;
}

}  // namespace

bool PngFile::decode(IndexedPicture& picture, ContentFault& fault) {
  picture = IndexedPicture{};
  auto fail = [&](const std::string& place, const std::string& what) {
    fault.place = place;
    fault.fault = what;
    return false;
  };
  if (!decodable(fault)) return false;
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
  // libpng's own bounds as well as the chunk walk's: no content picture is larger than the
  // screen, and no chunk of a 16 MiB file may make it reserve more than the file.
  png_set_user_limits(read.png, 1024, 1024);
  png_set_chunk_malloc_max(read.png, kLargestContentFile);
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
