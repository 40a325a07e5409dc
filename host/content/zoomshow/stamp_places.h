// stamp-places.txt: the five places, "x y" a line, where the stamp is drawn, in drawing order.
#pragma once

#include <cstdint>
#include <string>

#include "host/content/content_fault.h"
#include "zoomshow/image.h"

namespace zoomshow_tools {

// Each place as its screen offset y x 320 + x; false after adding the first fault to faults.
bool parse_stamp_places(const std::string& file, const std::string& text,
                        uint16_t offsets[zoomshow::kStampCount],
                        content_tools::ContentFaults& faults);

}  // namespace zoomshow_tools
