/*
 * Turns a displayed frame into a PNG, with a palette when its colours fit one and as 24-bit RGB
 * otherwise. write tries the palette first, falls back to packed RGB, has the picture compressed
 * into file_ in memory, and only then hands the bytes to write_whole_file, so a libpng failure
 * comes before the disk is touched. The pixel, palette and file buffers are members that each
 * picture refills.
 */
#include "host/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>

#include "host/whole_file.h"

namespace host {
namespace {

constexpr int kSlotBits = 10;  // 1,024 slots for at most 256 colours: short probe runs
constexpr uint32_t kEmptySlot = 0xFFFFFFFFu;

struct PngFailure {
  char message[200] = {};
};

// libpng requires that an error handler does not return, so this one keeps the message, cut to 199
// characters, and jumps back to the setjmp in encode.
void on_png_error(png_structp png, png_const_charp message) {
  auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  png_longjmp(png, 1);
}

// An empty handler keeps warnings quiet; with none given, libpng prints them to standard error.
void on_png_warning(png_structp, png_const_charp) {}

void append_bytes(png_structp png, png_bytep bytes, size_t count) {
  auto* file = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  file->insert(file->end(), bytes, bytes + count);
}

// Given no flush function, libpng would use its default one, which treats the I/O pointer as a
// FILE, and here it is a vector.
void flush_nothing(png_structp) {}

}  // namespace

// Gives each pixel a palette index, numbered in order of first appearance. It returns false at the
// 257th colour, with pixels_ only partly filled; pack_rgb then sizes and fills it anew.
bool PngWriter::index_colours(const uint32_t* rgb, int width, int height, int line_step) {
  slots_.assign(size_t{1} << kSlotBits, kEmptySlot);
  palette_.clear();
  pixels_.resize(static_cast<size_t>(width) * height);
  uint8_t* out = pixels_.data();
  // A slot holds the colour in its low 24 bits and its index in the high 8.
  uint32_t last_colour = kEmptySlot;
  uint8_t last_index = 0;
  for (int y = 0; y < height; ++y) {
    const uint32_t* line = rgb + static_cast<size_t>(y) * line_step * width;
    for (int x = 0; x < width; ++x) {
      const uint32_t colour = line[x] & 0xFFFFFF;
      // A run of one colour skips the table. last_colour starts with its high bits set, which no
      // masked colour has, so the first pixel is looked up.
      if (colour != last_colour) {
        // The top 10 bits of the product give a slot from 0 to 1023. Collisions move to the next
        // slot, wrapping at the end, and the search ends because at most 256 slots are filled.
        uint32_t slot = (colour * 2654435761u) >> (32 - kSlotBits);
        while (slots_[slot] != kEmptySlot && (slots_[slot] & 0xFFFFFF) != colour) {
          slot = (slot + 1) & ((1u << kSlotBits) - 1);
        }
        if (slots_[slot] == kEmptySlot) {
          const size_t index = palette_.size() / 3;
          if (index == 256) return false;
          // The third colour, say 0x00AA00, has index 2 and is stored as 0x0200AA00.
          slots_[slot] = colour | static_cast<uint32_t>(index << 24);
          palette_.push_back(static_cast<uint8_t>(colour >> 16));
          palette_.push_back(static_cast<uint8_t>(colour >> 8));
          palette_.push_back(static_cast<uint8_t>(colour));
        }
        last_colour = colour;
        last_index = static_cast<uint8_t>(slots_[slot] >> 24);
      }
      *out++ = last_index;
    }
  }
  return true;
}

void PngWriter::pack_rgb(const uint32_t* rgb, int width, int height, int line_step) {
  pixels_.resize(static_cast<size_t>(width) * height * 3);
  uint8_t* out = pixels_.data();
  for (int y = 0; y < height; ++y) {
    const uint32_t* line = rgb + static_cast<size_t>(y) * line_step * width;
    for (int x = 0; x < width; ++x) {
      out[0] = static_cast<uint8_t>(line[x] >> 16);
      out[1] = static_cast<uint8_t>(line[x] >> 8);
      out[2] = static_cast<uint8_t>(line[x]);
      out += 3;
    }
  }
}

bool PngWriter::write(const std::string& path, const machine::DisplayFrame& frame, bool scanlines) {
  // Mode 13h double-scans: a pixel row is shown by two scan lines, the first of which stands
  // for it; text frames are shown line for line.
  const int line_step = frame.text_mode || scanlines ? 1 : 2;
  // 400 scan lines at a step of 2 make a picture of 200 rows.
  const int height = frame.height / line_step;
  const bool indexed = index_colours(frame.rgb, frame.width, height, line_step);
  if (!indexed) pack_rgb(frame.rgb, frame.width, height, line_step);
  if (!encode(path, frame.width, height, indexed)) return false;
  error_ = write_whole_file(path, file_.data(), file_.size());
  return error_.empty();
}

bool PngWriter::encode(const std::string& path, int width, int height, bool indexed) {
  file_.clear();
  PngFailure failure;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  // A libpng error in a later call returns here with setjmp non-zero, so one branch cleans up
  // after failed creation and failed encoding. The null test goes first because png_jmpbuf needs a
  // live struct.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error_ = "cannot write " + path + ": " + failure.message;
    return false;
  }
  png_set_write_fn(png, &file_, append_bytes, flush_nothing);
  if (packing_ == PngPacking::fast) {
    png_set_compression_level(png, 1);
    // Without filtering, the rows go to the compressor as they are, which saves time at the cost
    // of size.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  } else {
    png_set_compression_level(png, 6);
  }
  const int channels = indexed ? 1 : 3;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (indexed) {
    png_color colours[256];
    const int count = static_cast<int>(palette_.size() / 3);
    for (int i = 0; i < count; ++i) {
      colours[i] = png_color{palette_[3 * i], palette_[3 * i + 1], palette_[3 * i + 2]};
    }
    png_set_PLTE(png, info, colours, count);
  }
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // A row is width bytes when indexed and three times that in RGB: 320 or 960 for a width of
    // 320.
    png_write_row(png, pixels_.data() + static_cast<size_t>(y) * width * channels);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace host
