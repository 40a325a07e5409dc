// Any PNG, of every colour type, depth and gamma, as 8-bit sRGB pixels: for pictures that other
// programs made (screenshots, recorded frames, photos). A content picture is read by PngFile,
// which names the place of a fault; here a fault is libpng's reason alone. Native builds only:
// it decodes with libpng.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace content_tools {

enum class PixelLayout : uint8_t { rgb, rgba };  // the bytes of a pixel, in this order

struct PngPixels {
  int width = 0;
  int height = 0;
  bool indexed = false;        // stored with a palette
  std::vector<uint8_t> bytes;  // width x height pixels of the layout, row-major
};

// Reads in two steps, so that a caller can refuse the header's size before the pixels take
// memory. A fault leaves its reason in fault().
class PngPixelReader {
 public:
  PngPixelReader();
  ~PngPixelReader();
  PngPixelReader(const PngPixelReader&) = delete;
  PngPixelReader& operator=(const PngPixelReader&) = delete;

  // Reads the header of the file at path.
  bool open(const std::string& path);
  // Reads the header of a file in memory, which must stay there until read() is done.
  bool open_memory(const void* bytes, size_t size);
  int width() const;
  int height() const;
  bool indexed() const { return indexed_; }

  // Decodes every pixel of the open file.
  bool read(PixelLayout layout, std::vector<uint8_t>& pixels);

  const std::string& fault() const { return fault_; }

 private:
  struct Image;  // libpng's, kept out of this header
  std::unique_ptr<Image> image_;
  bool indexed_ = false;
  std::string fault_;
};

// Both steps at once, for a caller that takes a picture of any size.
bool read_png_pixels(const std::string& path, PixelLayout layout, PngPixels& picture,
                     std::string& fault);

}  // namespace content_tools
