#include "tools/zoomshow/indexed_png.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "tools/zoomshow/content_error.h"

namespace zoomshow_tools {
namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

void on_png_error(png_structp png, png_const_charp message) {
  auto* fault = static_cast<std::string*>(png_get_error_ptr(png));
  *fault = message;
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

}  // namespace

IndexedPng read_indexed_png(const std::string& path) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) throw ContentError(path, "file", "cannot be opened");
  png_byte signature[8] = {};
  if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
    throw ContentError(path, "signature", "not a PNG file");
  }

  std::string fault;
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, &fault, on_png_error, on_png_warning);
  png_infop info = png_create_info_struct(png);
  IndexedPng result;
  std::vector<png_bytep> rows;
  // libpng reports errors by longjmp: nothing with a destructor may be created below this.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw ContentError(path, "data", "damaged PNG (" + fault + ")");
  }
  png_init_io(png, file.get());
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);

  const int colour_type = png_get_color_type(png, info);
  const int bit_depth = png_get_bit_depth(png, info);
  png_colorp entries = nullptr;
  int entry_count = 0;
  const bool indexed = colour_type == PNG_COLOR_TYPE_PALETTE &&
                       png_get_PLTE(png, info, &entries, &entry_count) == PNG_INFO_PLTE;
  if (!indexed) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw ContentError(path, "header", "not an indexed (palette) PNG");
  }
  result.width = static_cast<int>(png_get_image_width(png, info));
  result.height = static_cast<int>(png_get_image_height(png, info));
  result.palette_entries = entry_count;
  for (int i = 0; i < entry_count; ++i) {
    result.palette_rgb8[3 * i] = entries[i].red;
    result.palette_rgb8[3 * i + 1] = entries[i].green;
    result.palette_rgb8[3 * i + 2] = entries[i].blue;
  }
  if (bit_depth < 8) png_set_packing(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  result.pixels.resize(static_cast<size_t>(result.width) * result.height);
  rows.resize(result.height);
  for (int y = 0; y < result.height; ++y) {
    rows[y] = result.pixels.data() + static_cast<size_t>(y) * result.width;
  }
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);

  for (size_t i = 0; i < result.pixels.size(); ++i) {
    if (result.pixels[i] >= entry_count) {
      const int x = static_cast<int>(i % result.width);
      const int y = static_cast<int>(i / result.width);
      throw ContentError(path, "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")",
                         "index " + std::to_string(result.pixels[i]) + " beyond the palette of " +
                             std::to_string(entry_count) + " colours");
    }
  }
  return result;
}

void expect_size(const IndexedPng& png, const std::string& path, int width, int height) {
  if (png.width != width || png.height != height) {
    throw ContentError(path, "header",
                       "size " + std::to_string(png.width) + "x" + std::to_string(png.height) +
                           ", expected " + std::to_string(width) + "x" + std::to_string(height));
  }
}

}  // namespace zoomshow_tools
