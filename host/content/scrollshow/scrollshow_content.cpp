/*
 * Turns the five files of a scrollshow directory into one ShowImage and hands back its first
 * kInitialisedBytes as raw bytes. load_scrollshow_content creates the image, lets each loader fill
 * its own part, and looks at the shared fault list once all of them have run. The two pictures go
 * through read_indexed_picture and their pixels are copied unchanged, while the text files go
 * through load_text to the parser it is given. kShowFormat offers the loader and its file names
 * under the name "scrollshow".
 */
#include "host/content/scrollshow/scrollshow_content.h"

#include <cstring>
#include <iterator>
#include <memory>

#include "host/content/indexed_picture.h"
#include "host/content/scrollshow/end_screen.h"
#include "host/content/scrollshow/show_description.h"
#include "host/content/zoomshow/zoomshow_content.h"
#include "scrollshow/show_image.h"

namespace scrollshow_tools {
namespace {

using content_tools::ContentFaults;
using content_tools::ContentFiles;

constexpr content_tools::PictureRule kPictureRule{scrollshow::kScreenWidth, 200, false, true};
// The sheet's pixels are colour numbers of the picture's palette; its own is only for viewing.
constexpr content_tools::PictureRule kFontSheetRule{scrollshow::kScreenWidth, 200, false, false};

// The 6-bit DAC value whose 8-bit form is v, or -1 when no 6-bit value turns into v.
int dac_value_of(uint8_t v) {
  for (int c = 0; c < 64; ++c) {
    // Adding 31 before the division rounds to the nearest 8-bit value: c = 62 gives 15841 / 63 =
    // 251 and c = 63 gives 16096 / 63 = 255, so 252 to 254 match no c.
    if ((c * 255 + 31) / 63 == v) return c;
  }
  return -1;
}

bool load_picture(const ContentFiles& files, scrollshow::Picture& picture, ContentFaults& faults) {
  content_tools::IndexedPicture png;
  if (!read_indexed_picture(files, kPictureFile, kPictureRule, png, faults)) return false;
  const std::string path = files.path_of(kPictureFile);
  if (png.palette_rgb8.size() != scrollshow::kPaletteBytes) {
    faults.push_back(
        {path, 0, "",
         "the palette holds " + std::to_string(png.palette_rgb8.size() / 3) + " colours, not 256"});
    return false;
  }
  for (size_t k = 0; k < scrollshow::kPaletteBytes; ++k) {
    const int value = dac_value_of(png.palette_rgb8[k]);
    if (value < 0) {
      static const char* const kChannel[] = {"red", "green", "blue"};
      // k counts single channels, so k / 3 is the colour and k % 3 its channel: k = 22 is colour
      // 7, green. The first value that does not fit ends the check.
      faults.push_back({path, 0, "",
                        "palette colour " + std::to_string(k / 3) + " " + kChannel[k % 3] + " " +
                            std::to_string(png.palette_rgb8[k]) +
                            " is not a 6-bit DAC value (c x 255 + 31) / 63"});
      return false;
    }
    picture.palette[k] = static_cast<uint8_t>(value);
  }
  std::memcpy(picture.pixels, png.pixels.data(), scrollshow::kScreenBytes);
  return true;
}

bool load_font_sheet(const ContentFiles& files, scrollshow::FontSheet& sheet,
                     ContentFaults& faults) {
  content_tools::IndexedPicture png;
  if (!read_indexed_picture(files, kFontSheetFile, kFontSheetRule, png, faults)) return false;
  std::memcpy(sheet.pixels, png.pixels.data(), scrollshow::kScreenBytes);
  return true;
}

// Parses one text file with parse; false when it is missing or wrong.
template <typename Parse, typename Out>
bool load_text(const ContentFiles& files, const char* name, Parse parse, Out& out,
               ContentFaults& faults) {
  const std::string* text = files.find(name, faults);
  // The && keeps parse from running when find gives no text.
  return text &&
         parse(files.path_of(name), content_tools::without_byte_order_mark(*text), out, faults);
}

}  // namespace

content_tools::LoadedContent load_scrollshow_content(const ContentFiles& files) {
  // The run-time state starts with the values that the image's declaration gives it.
  auto image = std::make_unique<scrollshow::ShowImage>();
  scrollshow::ShowDescription& d = image->description;
  content_tools::LoadedContent loaded;
  ContentFaults& faults = loaded.faults;
  // Each file is checked whatever the others hold, so one load names every file at fault.
  ContentFaults& warnings = loaded.warnings;
  load_text(
      files, kShowFile,
      [&warnings](const std::string& file, const std::string& text,
                  scrollshow::ShowDescription& out, ContentFaults& fault_list) {
        return parse_show_description(file, text, out, fault_list, &warnings);
      },
      d, faults);
  load_text(files, kEndScreenFile, parse_end_screen, d.end_screen, faults);
  // Both end screen parsers write into the same array: the call before sets the character bytes,
  // this one the attribute bytes between them.
  load_text(files, kEndScreenAttributesFile, parse_end_screen_attributes, d.end_screen, faults);
  load_picture(files, image->picture, faults);
  load_font_sheet(files, image->font_sheet, faults);
  // The loaders' return values are not used; the fault list alone decides. With a fault
  // image_bytes stays empty, but the warnings still reach the caller, and warnings alone do not
  // stop the load.
  if (!faults.empty()) return loaded;
  const auto* bytes = reinterpret_cast<const uint8_t*>(image.get());
  loaded.image_bytes.assign(bytes, bytes + scrollshow::kInitialisedBytes);
  return loaded;
}

const content_tools::ShowFormat kShowFormat = {
    "scrollshow",
    {std::begin(kContentFiles), std::end(kContentFiles)},
    load_scrollshow_content,
    {"zoomshow",
     {std::begin(zoomshow_tools::kContentFiles), std::end(zoomshow_tools::kContentFiles)}},
};

}  // namespace scrollshow_tools
