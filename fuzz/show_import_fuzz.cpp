// libFuzzer target: show-import's readers of other programs' files (PNG and JPEG by libpng and
// libjpeg, WAV, FLAC and OGG by libsndfile, then the resampling) on arbitrary bytes. Byte 0
// picks the reader (even: picture, odd: sound), the rest is the file. A refusal must be an
// ImportError that names the file; a picture must have pixels of its size, a sample exactly
// the sample's length; anything else (a crash, a sanitizer finding, another exception, an
// allocation the bounds should have stopped) stops the fuzzer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/import/image_files.h"
#include "tools/import/import_error.h"
#include "tools/import/sample_import.h"

namespace {

constexpr size_t kSampleLength = 25538;

[[noreturn]] void fail(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "show_import_fuzz: %s %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string name = "input";
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    if (data[0] % 2 == 0) {
      const show_import::RgbaImage image = show_import::decode_image(name, bytes);
      if (image.width < 1 || image.height < 1 ||
          image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
        fail("a picture whose pixels are not of its size");
      }
    } else {
      show_import::SoundSource source;
      const show_import::SampleImport sample = show_import::import_sample_bytes(
          name, bytes, kSampleLength, 0, source, (data[0] & 2) != 0);
      if (sample.samples.size() != kSampleLength) fail("a sample of another length");
    }
  } catch (const show_import::ImportError& e) {
    if (std::string(e.what()).rfind(name + ": ", 0) != 0) fail("a refusal that names no file:", e.what());
  }
  return 0;
}
