/*
 * Turns decoded RGBA pixels into palette pictures, each with a sentence on what was done to it.
 * Photos and zoom pictures are scaled through fitted, while a font sheet is copied pixel for pixel
 * onto a page of the screen's size. Alpha is flattened onto black before colours are matched, so
 * the zoom path notes its transparent pixels first. A photo gets a palette of its own; the font
 * and zoom paths keep the palette they are given and only choose which of its entries may be used.
 */
#include "tools/import/picture_import.h"

#include <algorithm>
#include <cstdio>

#include "tools/import/import_error.h"
#include "zoomshow/image.h"

namespace show_import {
namespace {

// Told as of the picture the file holds, however small it was decoded.
std::string fit_placement(const RgbaImage& source, const FitPlan& plan) {
  // A full size of 0 means that the picture was not decoded smaller, so its own size is the
  // file's.
  const int width = source.full_width ? source.full_width : source.width;
  const int height = source.full_height ? source.full_height : source.height;
  if (width == plan.target_width && height == plan.target_height &&
      plan.source_width == width && plan.source_height == height) {
    return "pixel for pixel from " + std::to_string(width) + " x " + std::to_string(height);
  }
  char text[160];
  // Only a cut makes the source window smaller than the picture; the fit and stretch rules leave
  // it whole.
  const bool cut = plan.source_width < width || plan.source_height < height;
  std::snprintf(text, sizeof text,
                "%s %.0f x %.0f of %d x %d scaled by %.4f x %.4f to %d x %d at %d,%d",
                cut ? "cut" : "the whole",
                plan.source_width, plan.source_height, width, height,
                plan.target_width / plan.source_width, plan.target_height / plan.source_height,
                plan.target_width, plan.target_height, plan.target_x, plan.target_y);
  return text;
}

// plan is of the file's size (plan_fit, not plan_fit_decoded).
std::string fit_text(const RgbaImage& source, const FitPlan& plan) {
  // Indexed by the EXIF orientation, 1 to 8; entries 0 and 1 stay empty because neither tells of a
  // turn.
  static constexpr const char* kTurns[] = {"", "", "mirrored", "turned 180 degrees", "flipped",
                                           "transposed", "turned 90 degrees clockwise",
                                           "transversed", "turned 90 degrees anticlockwise"};
  const int turn = source.exif_orientation;
  const std::string turned =
      turn <= 1 || turn > 8
          ? ""
          : std::string(" (") + kTurns[turn] + " as its EXIF orientation says)";
  return fit_placement(source, plan) + turned;
}

// The plan handed back serves the report and is in the file's pixels, while the scaling uses a
// second one in decoded pixels. A 1600 x 900 photo decoded at 800 x 450 is thus still reported by
// its 1600 x 900.
RgbaImage fitted(const RgbaImage& source, int width, int height, AspectRule rule,
                 FitPlan& plan) {
  const int full_width = source.full_width ? source.full_width : source.width;
  const int full_height = source.full_height ? source.full_height : source.height;
  plan = plan_fit(full_width, full_height, width, height, rule);
  return scale_onto_area(source, plan_fit_decoded(source, width, height, rule), width, height);
}

// Of entries that hold the same colour (the black of unused and kept-free entries, say), the
// sheet takes one that the picture itself shows, so that it does not take a cycling colour.
void prefer_entries_the_picture_uses(const content_tools::IndexedPicture& picture,
                                     std::vector<bool>& usable) {
  std::vector<bool> shown(usable.size(), false);
  for (uint8_t p : picture.pixels) {
    // A pixel value beyond the palette's end has no entry to mark and is passed over.
    if (p < shown.size()) shown[p] = true;
  }
  const std::vector<uint8_t>& rgb = picture.palette_rgb8;
  for (size_t i = 0; i < usable.size(); ++i) {
    // An entry that the picture shows is never dropped, so the double that replaces another stays
    // usable and no colour is lost.
    if (!usable[i] || shown[i]) continue;
    for (size_t j = 0; j < usable.size(); ++j) {
      // With entry 3 shown and usable, and entry 190 of the same colour but not shown, 190 is
      // dropped. A shown double that is itself kept free does not count.
      if (usable[j] && shown[j] && std::equal(&rgb[3 * i], &rgb[3 * i + 3], &rgb[3 * j])) {
        usable[i] = false;
        break;
      }
    }
  }
}

struct ZoomPicture {
  const char* name;
  int width;
  int height;
};
constexpr ZoomPicture kZoomPictures[] = {
    {"first-zoom.png", zoomshow::kFirstZoomWidth, zoomshow::kFirstZoomHeight},
    {"second-zoom.png", zoomshow::kSecondZoomWidth, zoomshow::kSecondZoomHeight},
    {"stamp.png", zoomshow::kStampWidth, zoomshow::kStampHeight},
    {"rising.png", zoomshow::kRiseWidth, zoomshow::kRiseHeight},
    {"frame1.png", zoomshow::kFrameWidth, zoomshow::kFrameHeight},
    {"frame2.png", zoomshow::kFrameWidth, zoomshow::kFrameHeight},
    {"frame3.png", zoomshow::kFrameWidth, zoomshow::kFrameHeight},
};

}  // namespace

std::string ranges_text(const std::vector<IndexRange>& ranges) {
  std::string text;
  for (const IndexRange& r : ranges) {
    text += (text.empty() ? "" : ", ") + std::to_string(r.first) + "-" + std::to_string(r.last);
  }
  return text;
}

PictureImport import_picture(const RgbaImage& source, AspectRule rule,
                             const std::vector<IndexRange>& keep_free) {
  FitPlan plan;
  RgbaImage screen = fitted(source, kScreenWidth, kScreenHeight, rule, plan);
  // Has to come before the palette is made, so that the colours chosen and the error measured are
  // those of the picture on black.
  flatten_onto_black(screen);
  PictureImport result;
  result.image = quantise_picture(screen, keep_free);
  char text[160];
  std::snprintf(text, sizeof text, "; %d colours of 6-bit levels used%s",
                colours_used(result.image), keep_free.empty() ? "" : ", entries kept free: ");
  char error[48];
  std::snprintf(error, sizeof error, "; RMS error %.2f of 255", rms_error(screen, result.image));
  // The list of ranges has no fixed length, so it is joined here as a string and not printed into
  // text.
  result.report = "320 x 200, " + fit_text(source, plan) + text + ranges_text(keep_free) + error;
  return result;
}

PictureImport import_font(RgbaImage sheet, const std::string& sheet_name,
                          const content_tools::IndexedPicture& palette,
                          const std::string& palette_name, const std::vector<IndexRange>& keep_free) {
  if (sheet.width > kScreenWidth || sheet.height > kScreenHeight) {
    throw ImportError(sheet_name + ": " + std::to_string(sheet.width) + " x " +
                      std::to_string(sheet.height) +
                      ", larger than the 320 x 200 sheet (glyphs are placed by pixel, so a "
                      "sheet is not scaled)");
  }
  flatten_onto_black(sheet);
  // The sheet on a black page of the screen's size.
  RgbaImage page{kScreenWidth, kScreenHeight, {}};
  page.rgba.assign(size_t{kScreenWidth} * kScreenHeight * 4, 0);
  // The zero bytes are black but have alpha 0; this makes the page opaque, like the flattened
  // sheet.
  for (size_t i = 3; i < page.rgba.size(); i += 4) page.rgba[i] = 255;
  for (int y = 0; y < sheet.height; ++y) {
    // The rows differ in length: for a sheet 100 pixels wide, row 2 is read from byte 800 and
    // written at byte 2560, and the page stays black to its right.
    std::copy_n(&sheet.rgba[size_t(y) * sheet.width * 4], size_t(sheet.width) * 4,
                &page.rgba[size_t(y) * kScreenWidth * 4]);
  }
  std::vector<bool> usable(palette.palette_rgb8.size() / 3, true);
  for (const IndexRange& r : keep_free) {
    // Both ends of a range belong to it, and the part beyond a shorter palette is ignored.
    for (int i = r.first; i <= r.last && i < int(usable.size()); ++i) usable[size_t(i)] = false;
  }
  // Needs the kept-free entries marked first. Run earlier, it could drop an entry in favour of a
  // double that is then closed as well, and the colour would be gone.
  prefer_entries_the_picture_uses(palette, usable);
  PictureImport result;
  result.image = IndexedImage{kScreenWidth, kScreenHeight, {}, palette.palette_rgb8};
  result.image.pixels = remap_onto_palette(page, palette.palette_rgb8, usable, 0.0f);
  char used[96];
  std::snprintf(used, sizeof used, ", to the nearest colours: %d used; RMS error %.2f of 255",
                colours_used(result.image), rms_error(page, result.image));
  result.report = "320 x 200 from " + std::to_string(sheet.width) + " x " +
                  std::to_string(sheet.height) + " onto the palette of " + palette_name + used;
  return result;
}

PictureImport import_zoom_picture(const RgbaImage& source, int width, int height, AspectRule rule,
                                  const content_tools::IndexedPicture& palette,
                                  const std::string& palette_name) {
  FitPlan plan;
  RgbaImage area = fitted(source, width, height, rule, plan);
  std::vector<bool> transparent(size_t(width) * height);
  // Read before flatten_onto_black sets all alpha to 255. Alpha 127 counts as transparent and 128
  // as opaque; the bars that the fit rule leaves have alpha 0 and so become transparent too.
  for (size_t i = 0; i < transparent.size(); ++i) transparent[i] = area.rgba[4 * i + 3] < 128;
  flatten_onto_black(area);
  std::vector<bool> usable(palette.palette_rgb8.size() / 3, true);
  // Closed to the remap, so that an opaque black pixel cannot turn transparent. The palette must
  // hold at least one entry.
  usable[0] = false;
  PictureImport result;
  IndexedImage& picture = result.image;
  picture = IndexedImage{width, height, {}, palette.palette_rgb8};
  picture.pixels = remap_onto_palette(area, palette.palette_rgb8, usable, 1.0f);
  size_t transparent_count = 0;
  for (size_t i = 0; i < transparent.size(); ++i) {
    if (transparent[i]) {
      // The remap has given this pixel the entry of an opaque colour, so entry 0 is written over
      // it afterwards.
      picture.pixels[i] = 0;
      ++transparent_count;
    }
  }
  char used[120];
  std::snprintf(used, sizeof used,
                ": %d colours used, %zu pixels transparent; RMS error %.2f of 255",
                colours_used(picture), transparent_count, rms_error(area, picture));
  result.report = std::to_string(width) + " x " + std::to_string(height) + ", " +
                  fit_text(source, plan) + ", on the palette of " + palette_name + used;
  return result;
}

// The whole name must match, case included; width and height are left as they were when none does.
bool zoom_picture_size(const std::string& file_name, int& width, int& height) {
  for (const ZoomPicture& z : kZoomPictures) {
    if (file_name == z.name) {
      width = z.width;
      height = z.height;
      return true;
    }
  }
  return false;
}

}  // namespace show_import
