// libFuzzer target: the PNG decoder of the web build (inflate over stb_image's zlib and the row
// filters of png_decode_inflate.cpp) on arbitrary bytes. A picture it opens and decodes must have
// the header's size and one byte a pixel; a refusal must name a place and a fault; anything else
// (a crash, a sanitizer finding, an exception) stops the fuzzer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "host/content/formats/png_file.h"

namespace {

// Larger pictures than content has are refused by the callers before decoding.
constexpr uint64_t kLargestPixels = 1 << 20;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "png_inflate_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  content_tools::PngFile png;
  content_tools::ContentFault fault;
  if (!png.open(bytes, fault)) {
    if (fault.place.empty() || fault.fault.empty()) fail("a refused file without place or fault");
    return 0;
  }
  const content_tools::PngHeader& header = png.header();
  if (uint64_t{header.width} * header.height > kLargestPixels) return 0;
  content_tools::IndexedPicture picture;
  if (!png.decode(picture, fault)) {
    if (fault.fault.empty()) fail("a refused picture without a fault");
    return 0;
  }
  if (picture.pixels.size() != uint64_t{header.width} * header.height) fail("pixels of another size");
  return 0;
}
