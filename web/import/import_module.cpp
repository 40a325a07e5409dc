// The studio's import: pictures and sounds that the browser decoded (pixels, samples) made into
// content files by show-import's library, with show-import's reports and faults. Each call
// leaves the file's bytes in import_output and its line (or fault) in import_message.
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "host/content/content_fault.h"
#include "host/content/formats/png_file.h"
#include "tools/import/import_error.h"
#include "tools/import/indexed_png.h"
#include "tools/import/picture_import.h"
#include "tools/import/sample_fit.h"
#include "zoomshow/image.h"

namespace {

using namespace show_import;

// Pictures of more pixels than this are refused before they take memory: a quarter of what a
// module's memory can hold, and more than any camera's photo.
constexpr uint64_t kMaxPixels = uint64_t{1} << 26;

std::string output;
std::string message;
RgbaImage pixels;  // the picture the page decoded, written in place by the page
SoundWindow window;  // the frames of the sound the page is to hand over

// "48-55,184-215": the ranges the page found in the script.
std::vector<IndexRange> parse_ranges(const std::string& text) {
  std::vector<IndexRange> ranges;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    int first = -1, last = -1;
    const std::string part = text.substr(at, end - at);
    if (std::sscanf(part.c_str(), "%d-%d", &first, &last) != 2 || first < 0 || last > 255 ||
        first > last) {
      throw ImportError("entries to keep free " + part + ": expected FIRST-LAST within 0-255");
    }
    ranges.push_back({first, last});
    at = end + 1;
  }
  return ranges;
}

AspectRule aspect_rule(int rule) {
  return rule == 1 ? AspectRule::crop : rule == 2 ? AspectRule::stretch : AspectRule::fit;
}

const RgbaImage& decoded(int orientation) {
  if (pixels.width < 1 || pixels.height < 1) throw ImportError("the picture holds no pixels");
  pixels.exif_orientation = orientation;
  return pixels;
}

content_tools::IndexedPicture palette_picture(const std::string& name, const uint8_t* bytes,
                                              int size) {
  content_tools::PngFile png;
  content_tools::ContentFault fault;
  content_tools::IndexedPicture picture;
  const std::string_view data(reinterpret_cast<const char*>(bytes), size_t(size));
  if (!png.open(data, fault)) throw ImportError(name + ": " + fault.place + ": " + fault.fault);
  if (png.header().colour_type != content_tools::PngHeader::kIndexedColour) {
    throw ImportError(name + ": the palette must be an indexed PNG");
  }
  if (uint64_t{png.header().width} * png.header().height > 1u << 24) {
    throw ImportError(name + ": too large for a palette picture");
  }
  if (!png.decode(picture, fault)) throw ImportError(name + ": " + fault.place + ": " + fault.fault);
  return picture;
}

// Runs an import: 0 with the file in output and its report line in message, or -1 with the fault.
template <typename Work>
int run(const std::string& out_name, Work work) {
  output.clear();
  try {
    const PictureImport picture = work();
    output = indexed_png_bytes(picture.image);
    message = out_name + ": " + picture.report;
    return 0;
  } catch (const std::exception& e) {
    message = e.what();
    return -1;
  }
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* import_output() { return output.data(); }
EMSCRIPTEN_KEEPALIVE int import_output_size() { return static_cast<int>(output.size()); }
EMSCRIPTEN_KEEPALIVE const char* import_message() { return message.c_str(); }

// Room for a decoded picture of width x height, 8-bit RGBA, which the page writes before it calls
// an import; no copy of a photo's megabytes is made after. 0 when there is not the memory.
EMSCRIPTEN_KEEPALIVE uint8_t* import_pixels(int width, int height) {
  pixels = RgbaImage{};
  if (width < 1 || height < 1 || uint64_t(width) * uint64_t(height) > kMaxPixels) return nullptr;
  try {
    pixels.rgba.resize(size_t(width) * size_t(height) * 4);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  pixels.width = width;
  pixels.height = height;
  return pixels.rgba.data();
}

// A photo as scrollshow's picture.png. aspect: 0 fit, 1 crop, 2 stretch.
// Each takes the picture of import_pixels.
EMSCRIPTEN_KEEPALIVE int import_picture_file(int orientation, int aspect, const char* keep_free) {
  return run("picture.png", [&] {
    return import_picture(decoded(orientation), aspect_rule(aspect), parse_ranges(keep_free));
  });
}

// A font sheet onto the palette of the picture palette_name (an indexed PNG's bytes).
EMSCRIPTEN_KEEPALIVE int import_font_file(const char* sheet_name, const uint8_t* palette_png,
                                          int palette_size, const char* palette_name,
                                          const char* keep_free) {
  return run("font.png", [&] {
    return import_font(decoded(1), sheet_name,
                       palette_picture(palette_name, palette_png, palette_size), palette_name,
                       parse_ranges(keep_free));
  });
}

// A photo as zoomshow's picture out_name (rising.png, ...), onto the palette of palette_name.
EMSCRIPTEN_KEEPALIVE int import_zoom_picture_file(int orientation, int aspect, const char* out_name,
                                                  const uint8_t* palette_png, int palette_size,
                                                  const char* palette_name) {
  return run(out_name, [&] {
    int area_width = 0, area_height = 0;
    if (!zoom_picture_size(out_name, area_width, area_height)) {
      throw ImportError(std::string(out_name) + ": not a name of zoomshow's pictures");
    }
    return import_zoom_picture(decoded(orientation), area_width,
                               area_height, aspect_rule(aspect),
                               palette_picture(palette_name, palette_png, palette_size),
                               palette_name);
  });
}

// A sound's frames that the sample takes from from_seconds on: import_window_first and
// import_window_count give them once it returns 0; -1 with the fault (a start past the end).
EMSCRIPTEN_KEEPALIVE int import_sample_window(double frames, int channels, int rate,
                                              const char* name, double from_seconds) {
  try {
    // As show-import's --from takes it: a start before the sound would read before its frames.
    if (!(from_seconds >= 0) || from_seconds > 1e7) {
      char text[96];
      std::snprintf(text, sizeof text, "the sound's start %g: expected seconds, 0 or more (as 12.5)",
                    from_seconds);
      throw ImportError(text);
    }
    const SoundSource source{name, "", rate, channels, static_cast<int64_t>(frames)};
    window = sample_window(source, zoomshow::kSampleBytes, from_seconds);
    return 0;
  } catch (const std::exception& e) {
    message = e.what();
    return -1;
  }
}
EMSCRIPTEN_KEEPALIVE double import_window_first() { return static_cast<double>(window.first); }
EMSCRIPTEN_KEEPALIVE double import_window_count() { return static_cast<double>(window.count); }

// A sound as zoomshow's sample.wav from the window's frames (got of them, channels interleaved
// floats), of a sound of frames at rate.
EMSCRIPTEN_KEEPALIVE int import_sample_file(const float* interleaved, double got, double frames,
                                            int channels, int rate, const char* name,
                                            const char* format, double from_seconds) {
  output.clear();
  try {
    const SoundSource source{name, format, rate, channels, static_cast<int64_t>(frames)};
    const SoundWindow taken = sample_window(source, zoomshow::kSampleBytes, from_seconds);
    const SampleImport sample = fit_sample(source, taken, interleaved, static_cast<int64_t>(got),
                                           zoomshow::kSampleBytes);
    output = sample_wav_bytes(sample.samples);
    message = "sample.wav: " + sample_report(source, sample, from_seconds);
    return 0;
  } catch (const std::exception& e) {
    message = e.what();
    return -1;
  }
}
}
