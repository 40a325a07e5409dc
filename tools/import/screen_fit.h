// Scaling a photo onto an area of the 320 x 200 screen. The screen fills a 4:3 display, so its
// pixels are 6/5 as tall as wide: the display aspect of an area of W x H pixels is 5W : 6H, and
// a 4:3 photo fills the whole screen.
#pragma once

#include <string>

#include "tools/import/image_files.h"

namespace show_import {

enum class AspectRule {
  fit,      // the whole photo, black borders where its shape differs from the area's
  crop,     // the area filled, the photo's overhang cut off evenly on both sides
  stretch,  // the whole photo onto the whole area, its shape given up
};

// The part of the source that is scaled, and where it lands in the area.
struct FitPlan {
  double source_x = 0, source_y = 0, source_width = 0, source_height = 0;
  int target_x = 0, target_y = 0, target_width = 0, target_height = 0;
};

// A source of the area's own size is taken as it is, whatever the rule.
FitPlan plan_fit(int source_width, int source_height, int area_width, int area_height,
                 AspectRule rule);

// The largest of 1, 2, 4 and 8 by which a source of that size may be made smaller (ceiling
// division, as libjpeg scales) and still have, in each direction, at least as many pixels in
// the part the rule scales as that part becomes in the area.
int scale_denominator(int source_width, int source_height, int area_width, int area_height,
                      AspectRule rule);

// The plan for the source as its file holds it (full_width x full_height, or its own size)
// carried over onto the pixels decoded smaller: the same placement and report as a full decode.
FitPlan plan_fit_decoded(const RgbaImage& source, int area_width, int area_height,
                         AspectRule rule);

// The source scaled by a Lanczos filter of three lobes (widened by the reduction, so every
// source pixel counts) in linear light with premultiplied alpha, onto an area of transparent
// black.
RgbaImage scale_onto_area(const RgbaImage& source, const FitPlan& plan, int area_width,
                          int area_height);

// Alpha flattened onto black as picture viewers show it, in sRGB.
void flatten_onto_black(RgbaImage& image);

}  // namespace show_import
