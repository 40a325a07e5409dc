/*
 * Turns the files of a zoomshow content directory into the opening bytes of a ZoomImage, or into a
 * list of faults. The palette is read first, because the pictures are compared with it; then the
 * pictures, the stamp's places, the sample and the credits each pass through a small loader that
 * checks one file. The loaders fill one image on the heap and share one fault list. The bytes are
 * handed out only when that list is still empty, so a caller gets a whole image or none of it.
 */
#include "host/content/zoomshow/zoomshow_content.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "host/content/indexed_picture.h"
#include "host/content/formats/wav_file.h"
#include "host/content/scrollshow/scrollshow_content.h"
#include "host/content/zoomshow/credits_text.h"
#include "host/content/zoomshow/stamp_places.h"
#include "zoomshow/image.h"

namespace zoomshow_tools {
namespace {

using content_tools::ContentFaults;
using content_tools::ContentFiles;
using content_tools::IndexedPicture;
using content_tools::PictureRule;
using zoomshow::ZoomImage;

constexpr uint32_t kSampleRateHz = 6500;
constexpr int kScreenHeight = 200;

// The loop that loads the frames counts to kFrameCount but takes its names from kFrameFiles, so a
// shorter list would be read past its end.
static_assert(std::size(kFrameFiles) == zoomshow::kFrameCount);

// 8-bit colour to the DAC's 6 bits, rounded to the nearest level.
uint8_t to_dac(uint8_t value) {
  // Adding 127, about half of 255, makes the division round instead of cutting off: 2 gives 253 /
  // 255 = 0, 3 gives 316 / 255 = 1, and 255 gives 16192 / 255 = 63, the top level.
  return static_cast<uint8_t>((value * 63 + 127) / 255);
}

// palette.png gives the palette (a swatch larger than the screen is no swatch); every picture
// must carry the same one.
bool load_palette(const ContentFiles& files, IndexedPicture& swatch, ZoomImage& image,
                  ContentFaults& faults) {
  // The size is an upper limit here, while load_picture asks for an exact one.
  if (!read_indexed_picture(files, kPaletteFile, {zoomshow::kScreenWidth, kScreenHeight, true},
                            swatch, faults)) {
    return false;
  }
  const std::vector<uint8_t>& rgb8 = swatch.palette_rgb8;
  // The length is tested first, so that an empty palette is refused before its entry 0 is read.
  if (rgb8.size() < 3 || rgb8[0] != 0 || rgb8[1] != 0 || rgb8[2] != 0) {
    faults.push_back(
        {files.path_of(kPaletteFile), 0, "palette entry 0", "colour 0 must be black (0, 0, 0)"});
    return false;
  }
  // A palette of fewer than 256 colours leaves the rest black.
  for (size_t i = 0; i < zoomshow::kPaletteBytes; ++i) {
    // i counts bytes, three to a colour: a palette of 16 colours fills the first 48 and the rest
    // become 0.
    image.palette[i] = i < rgb8.size() ? to_dac(rgb8[i]) : 0;
  }
  return true;
}

// One picture into out; its palette is compared with the swatch's when that could be read.
void load_picture(const ContentFiles& files, const char* name, int width, int height,
                  const IndexedPicture* swatch, uint8_t* out, ContentFaults& faults) {
  IndexedPicture png;
  if (!read_indexed_picture(files, name, {width, height}, png, faults)) return;
  // A null swatch means that palette.png was refused. The picture's own faults are still found,
  // but the bad palette does not bring a further fault for each picture.
  if (swatch && png.palette_rgb8 != swatch->palette_rgb8) {
    const std::vector<uint8_t>& here = png.palette_rgb8;
    const std::vector<uint8_t>& there = swatch->palette_rgb8;
    // Given both ends, mismatch stops at the shorter palette, so palettes of unequal length are
    // compared too. A first difference at byte 7 is reported as entry 7 / 3 = 2.
    const auto first = std::mismatch(here.begin(), here.end(), there.begin(), there.end());
    faults.push_back({files.path_of(name), 0,
                      "palette entry " + std::to_string((first.first - here.begin()) / 3),
                      "differs from the shared palette of " + files.path_of(kPaletteFile)});
    return;
  }
  // The length comes from the picture and out carries none, so a caller must pass the width and
  // height of the very array that out points to.
  std::memcpy(out, png.pixels.data(), png.pixels.size());
}

// Each check returns at once, so a sample brings one fault at most: the first in the order format,
// channels, bits, rate, length.
void load_sample(const ContentFiles& files, ZoomImage& image, ContentFaults& faults) {
  const std::string* bytes = files.find(kSampleFile, faults);
  if (!bytes) return;
  content_tools::ContentFault fault{files.path_of(kSampleFile), 0, "", ""};
  content_tools::WavFile wav;
  if (!content_tools::read_wav(*bytes, wav, fault)) {
    faults.push_back(fault);
    return;
  }
  auto fail = [&](const std::string& place, const std::string& what) {
    faults.push_back({fault.file, 0, place, what});
  };
  if (wav.format != 1)
    return fail(wav.format_place, "not PCM (format " + std::to_string(wav.format) + ")");
  if (wav.channels != 1) {
    return fail(wav.format_place, std::to_string(wav.channels) + " channels, expected mono");
  }
  if (wav.bits != 8) {
    return fail(wav.format_place,
                std::to_string(wav.bits) + " bits a sample, expected 8 (unsigned)");
  }
  if (wav.rate_hz != kSampleRateHz) {
    return fail(wav.format_place, "rate " + std::to_string(wav.rate_hz) + " Hz, expected " +
                                      std::to_string(kSampleRateHz) + " Hz");
  }
  // One channel of 8 bits was made sure of above, so a byte is a sample and the size in bytes can
  // be compared and reported as a count of samples.
  if (wav.data.size() != zoomshow::kSampleBytes) {
    return fail(wav.data_place, std::to_string(wav.data.size()) + " samples, expected " +
                                    std::to_string(zoomshow::kSampleBytes));
  }
  std::memcpy(image.sample, wav.data.data(), wav.data.size());
}

// A text file through parse into out.
template <typename Parse, typename Out>
void load_text(const ContentFiles& files, const char* name, Parse parse, Out& out,
               ContentFaults& faults) {
  // A missing file is put on the fault list by find itself, so a null here needs no further
  // report.
  const std::string* text = files.find(name, faults);
  if (text) {
    parse(files.path_of(name), content_tools::without_byte_order_mark(*text), out, faults);
  }
}

}  // namespace

content_tools::LoadedContent load_zoomshow_content(const ContentFiles& files) {
  auto image = std::make_unique<ZoomImage>();
  content_tools::LoadedContent loaded;
  ContentFaults& faults = loaded.faults;
  // Each file is checked whatever the others hold, so one load names every file at fault.
  IndexedPicture swatch;
  const IndexedPicture* palette = load_palette(files, swatch, *image, faults) ? &swatch : nullptr;
  load_picture(files, kStampFile, zoomshow::kStampWidth, zoomshow::kStampHeight, palette,
               image->stamp.pixels, faults);
  load_text(files, kStampPlacesFile, parse_stamp_places, image->stamp.offsets, faults);
  load_picture(files, kFirstZoomFile, zoomshow::kFirstZoomWidth, zoomshow::kFirstZoomHeight,
               palette, image->first_zoom_picture, faults);
  load_picture(files, kSecondZoomFile, zoomshow::kSecondZoomWidth, zoomshow::kSecondZoomHeight,
               palette, image->second_zoom_picture, faults);
  load_picture(files, kRisingFile, zoomshow::kRiseWidth, zoomshow::kRiseHeight, palette,
               image->rising_picture, faults);
  for (int f = 0; f < zoomshow::kFrameCount; ++f) {
    load_picture(files, kFrameFiles[f], zoomshow::kFrameWidth, zoomshow::kFrameHeight, palette,
                 image->animation_frames[f], faults);
  }
  load_sample(files, *image, faults);
  // The credits are converted into a vector of their own and reach the image only after the fault
  // check below.
  std::vector<uint8_t> credits;
  load_text(files, kCreditsFile, credits_from_utf8, credits, faults);
  if (!faults.empty()) return loaded;
  std::memcpy(image->CreditsText, credits.data(), credits.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(image.get());
  // Only the front of ZoomImage is copied, so a field that a loader fills must lie within its
  // first kInitialisedBytes to reach the program.
  loaded.image_bytes.assign(bytes, bytes + zoomshow::kInitialisedBytes);
  return loaded;
}

// The last entry names the other show and its files, from which load_files can tell that someone
// has dropped scrollshow content here.
const content_tools::ShowFormat kShowFormat = {
    "zoomshow",
    {std::begin(kContentFiles), std::end(kContentFiles)},
    load_zoomshow_content,
    {"scrollshow",
     {std::begin(scrollshow_tools::kContentFiles), std::end(scrollshow_tools::kContentFiles)}},
};

}  // namespace zoomshow_tools
