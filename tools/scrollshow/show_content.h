// Reads a scrollshow content directory (the show description, the picture, the font sheet and
// the end screen) into the initial bytes of the program image, checking every file on the way.
#pragma once

#include <string>
#include <vector>

#include "scrollshow/show_image.h"
#include "tools/content/png_file.h"

namespace scrollshow_tools {

// The files of a content directory.
constexpr const char* kShowFile = "show.txt";
constexpr const char* kPictureFile = "picture.png";
constexpr const char* kFontSheetFile = "font.png";
constexpr const char* kEndScreenFile = "end_screen.txt";
constexpr const char* kEndScreenAttributesFile = "end_screen_attributes.txt";

// The first kInitialisedBytes of the image: the content and the run-time state's starting values.
// On a fault, returns false and names the file, the place and the fault in error.
bool load_show_content(const std::string& directory, std::vector<uint8_t>& image_bytes,
                       std::string& error);

// The parts, for tests and tools; each names its file in error.
bool parse_show_description(const std::string& file_name, const std::string& text,
                            scrollshow::ShowDescription& description, std::string& error);
bool parse_end_screen(const std::string& file_name, const std::string& text,
                      uint8_t cells[scrollshow::kTextScreenBytes], std::string& error);
bool parse_end_screen_attributes(const std::string& file_name, const std::string& text,
                                 uint8_t cells[scrollshow::kTextScreenBytes], std::string& error);

// An indexed PNG of 8 bits a pixel and 320 x 200, its size checked before anything is decoded.
using IndexedImage = content_tools::IndexedPicture;
bool read_indexed_png(const std::string& path, IndexedImage& image, std::string& error);

}  // namespace scrollshow_tools
