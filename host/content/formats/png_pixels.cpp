#include "host/content/formats/png_pixels.h"

#include <png.h>

#include <utility>

namespace content_tools {

struct PngPixelReader::Image {
  png_image png{};
};

PngPixelReader::PngPixelReader() : image_(std::make_unique<Image>()) {}

PngPixelReader::~PngPixelReader() { png_image_free(&image_->png); }

bool PngPixelReader::open(const std::string& path) {
  png_image_free(&image_->png);
  image_->png = png_image{};
  image_->png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image_->png, path.c_str())) {
    fault_ = image_->png.message;
    return false;
  }
  indexed_ = (image_->png.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  return true;
}

bool PngPixelReader::open_memory(const void* bytes, size_t size) {
  png_image_free(&image_->png);
  image_->png = png_image{};
  image_->png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image_->png, bytes, size)) {
    fault_ = image_->png.message;
    return false;
  }
  indexed_ = (image_->png.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  return true;
}

int PngPixelReader::width() const { return static_cast<int>(image_->png.width); }

int PngPixelReader::height() const { return static_cast<int>(image_->png.height); }

bool PngPixelReader::read(PixelLayout layout, std::vector<uint8_t>& pixels) {
  png_image& png = image_->png;
  png.format = layout == PixelLayout::rgb ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
  pixels.resize(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) return true;
  fault_ = png.message;
  return false;
}

bool read_png_pixels(const std::string& path, PixelLayout layout, PngPixels& picture,
                     std::string& fault) {
  PngPixelReader reader;
  std::vector<uint8_t> bytes;
  picture = PngPixels{};
  if (!reader.open(path) || !reader.read(layout, bytes)) {
    fault = reader.fault();
    return false;
  }
  picture = {reader.width(), reader.height(), reader.indexed(), std::move(bytes)};
  return true;
}

}  // namespace content_tools
