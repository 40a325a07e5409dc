// The stamps: one small sprite drawn with transparency at five places, one place per retrace.
#pragma once

namespace zoomshow {

void draw_stamps();

}  // namespace zoomshow
