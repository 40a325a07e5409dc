// A zoomshow content directory (the palette, the pictures, the stamp's places, the sample and the
// credits), checked file by file and turned into the initial bytes of the program image.
#pragma once

#include "tools/content/show_format.h"

namespace zoomshow_tools {

// The first kInitialisedBytes of the image, or a fault for each file that is wrong.
content_tools::LoadedContent load_zoomshow_content(const content_tools::ContentFiles& files);

extern const content_tools::ShowFormat kShowFormat;

}  // namespace zoomshow_tools
