#include "host/content/indexed_picture.h"

namespace content_tools {

bool read_indexed_picture(const ContentFiles& files, const std::string& name,
                          const PictureRule& rule, IndexedPicture& picture, ContentFaults& faults) {
  const std::string* bytes = files.find(name, faults);
  if (!bytes) return false;
  ContentFault fault{files.path_of(name), 0, "", ""};
  auto fail = [&](const std::string& place, const std::string& what) {
    faults.push_back({fault.file, 0, place, what});
    return false;
  };
  PngFile file;
  if (!file.open(*bytes, fault)) return fail(fault.place, fault.fault);
  const PngHeader& header = file.header();
  if (header.colour_type != PngHeader::kIndexedColour) {
    return fail("header", "not an indexed (palette) PNG (colour type " +
                              std::to_string(header.colour_type) + ")");
  }
  const auto w = static_cast<uint32_t>(rule.width);
  const auto h = static_cast<uint32_t>(rule.height);
  const bool fits = rule.at_most ? header.width <= w && header.height <= h
                                 : header.width == w && header.height == h;
  if (!fits) {
    return fail("header", "size " + std::to_string(header.width) + " x " +
                              std::to_string(header.height) + ", expected " +
                              (rule.at_most ? "at most " : "") + std::to_string(rule.width) +
                              " x " + std::to_string(rule.height));
  }
  if (!file.decode(picture, fault)) return fail(fault.place, fault.fault);
  if (!rule.indices_in_palette) return true;
  const size_t entry_count = picture.palette_rgb8.size() / 3;
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    if (picture.pixels[i] >= entry_count) {
      const size_t x = i % static_cast<size_t>(picture.width);
      const size_t y = i / static_cast<size_t>(picture.width);
      return fail("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")",
                  "index " + std::to_string(picture.pixels[i]) + " beyond the palette of " +
                      std::to_string(entry_count) + " colours");
    }
  }
  return true;
}

}  // namespace content_tools
