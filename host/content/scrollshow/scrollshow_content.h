// A scrollshow content directory (the show description, the picture, the font sheet and the end
// screen), checked file by file and turned into the initial bytes of the program image.
#pragma once

#include "host/content/show_format.h"

namespace scrollshow_tools {

// The files of a content directory.
constexpr const char* kShowFile = "show.txt";
constexpr const char* kPictureFile = "picture.png";
constexpr const char* kFontSheetFile = "font.png";
constexpr const char* kEndScreenFile = "end_screen.txt";
constexpr const char* kEndScreenAttributesFile = "end_screen_attributes.txt";
constexpr const char* kContentFiles[] = {kShowFile, kPictureFile, kFontSheetFile, kEndScreenFile,
                                         kEndScreenAttributesFile};

// The first kInitialisedBytes of the image: the content and the run-time state's starting
// values; or a fault for each file that is wrong.
content_tools::LoadedContent load_scrollshow_content(const content_tools::ContentFiles& files);

extern const content_tools::ShowFormat kShowFormat;

}  // namespace scrollshow_tools
