// A zoomshow content directory (the palette, the pictures, the stamp's places, the sample and the
// credits), checked file by file and turned into the initial bytes of the program image.
#pragma once

#include "host/content/show_format.h"

namespace zoomshow_tools {

// The files of a content directory.
constexpr const char* kPaletteFile = "palette.png";
constexpr const char* kStampFile = "stamp.png";
constexpr const char* kStampPlacesFile = "stamp-places.txt";
constexpr const char* kFirstZoomFile = "first-zoom.png";
constexpr const char* kSecondZoomFile = "second-zoom.png";
constexpr const char* kRisingFile = "rising.png";
constexpr const char* kFrameFiles[] = {"frame1.png", "frame2.png", "frame3.png"};
constexpr const char* kSampleFile = "sample.wav";
constexpr const char* kCreditsFile = "credits.txt";
constexpr const char* kContentFiles[] = {
    kPaletteFile,   kStampFile,     kStampPlacesFile, kFirstZoomFile, kSecondZoomFile, kRisingFile,
    kFrameFiles[0], kFrameFiles[1], kFrameFiles[2],   kSampleFile,    kCreditsFile};

// The first kInitialisedBytes of the image, or a fault for each file that is wrong.
content_tools::LoadedContent load_zoomshow_content(const content_tools::ContentFiles& files);

extern const content_tools::ShowFormat kShowFormat;

}  // namespace zoomshow_tools
