// show-import: turns pictures and sounds of any common kind into the shows' content files.
#include <algorithm>
#include <omp.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/version.h"
#include "host/content/content_files.h"
#include "host/content/formats/png_file.h"
#include "tools/import/image_files.h"
#include "tools/import/import_error.h"
#include "tools/import/sample_import.h"
#include "tools/import/screen_fit.h"
#include "tools/import/six_bit_palette.h"
#include "zoomshow/image.h"

namespace show_import {
namespace {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;

constexpr const char* kUsage =
    "usage: show-import COMMAND IN OUT [OPTIONS]\n"
    "\n"
    "  picture IN OUT.png        a PNG or JPEG as scrollshow's picture.png: 320 x 200, 256\n"
    "                            colours of the VGA's 6-bit levels, dithered\n"
    "      --aspect fit|crop|stretch  how a photo whose shape is not the screen's 4:3 is\n"
    "                            placed: whole with black borders (fit, the default), the\n"
    "                            screen filled and the rest cut off evenly (crop), or stretched\n"
    "      --keep-free FIRST-LAST     palette entries left black and unused, for colour\n"
    "                            cycles (repeatable; 0 to 255)\n"
    "  font IN OUT.png --palette PICTURE.png\n"
    "                            a font sheet of at most 320 x 200 (glyphs on a background)\n"
    "                            as scrollshow's font.png: each pixel the nearest colour of\n"
    "                            the picture's palette; the rest of the sheet is the colour\n"
    "                            nearest black\n"
    "      --keep-free FIRST-LAST     palette entries the sheet must not use (repeatable)\n"
    "  zoom-picture IN OUT.png --palette PALETTE.png [--size WxH]\n"
    "                            a PNG or JPEG as one of zoomshow's pictures on the shared\n"
    "                            palette, dithered; transparent pixels become entry 0, which\n"
    "                            opaque ones do not use. The size follows from OUT's name\n"
    "                            (first-zoom, second-zoom, stamp, rising, frame1 to frame3)\n"
    "                            or from --size; --aspect as for picture\n"
    "  sample IN OUT.wav         a WAV, FLAC or OGG file of any rate, channels and depth as\n"
    "                            zoomshow's sample.wav: mono, unsigned 8-bit, 6,500 Hz, exactly\n"
    "                            25,538 samples, cut with a 20 ms fade or padded with silence\n"
    "      --from SECONDS             start so far into the sound (default 0)\n"
    "\n"
    "  --help                    this text (also -h)\n"
    "  --version                 the version, and the commit it was built from\n"
    "\n"
    "Each command prints what it did on stderr, so that an OUT of /dev/stdout holds the file\n"
    "alone. Exit status: 0 done, 1 the output could not be written, 2 bad input or options.\n";

struct Arguments {
  std::string command;
  std::vector<std::string> files;
  AspectRule aspect = AspectRule::fit;
  std::vector<IndexRange> keep_free;
  std::string palette;
  int width = 0;
  int height = 0;
  double from_seconds = 0;
};

IndexRange parse_range(const std::string& text) {
  int first = -1;
  int last = -1;
  char extra = 0;
  if (std::sscanf(text.c_str(), "%d-%d%c", &first, &last, &extra) != 2 || first < 0 ||
      last > 255 || first > last) {
    throw ImportError("--keep-free " + text + ": expected FIRST-LAST with 0 <= FIRST <= LAST <= 255");
  }
  return {first, last};
}

Arguments parse(int argc, char** argv) {
  Arguments args;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw ImportError(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--aspect") {
      const std::string rule = value();
      if (rule == "fit") args.aspect = AspectRule::fit;
      else if (rule == "crop") args.aspect = AspectRule::crop;
      else if (rule == "stretch") args.aspect = AspectRule::stretch;
      else throw ImportError("--aspect " + rule + ": expected fit, crop or stretch");
    } else if (arg == "--keep-free") {
      args.keep_free.push_back(parse_range(value()));
    } else if (arg == "--palette") {
      args.palette = value();
    } else if (arg == "--from") {
      const std::string from = value();
      char* end = nullptr;
      args.from_seconds = std::strtod(from.c_str(), &end);
      if (from.empty() || *end != 0 || !(args.from_seconds >= 0) || args.from_seconds > 1e7) {
        throw ImportError("--from " + from + ": expected seconds, 0 or more (as 12.5)");
      }
    } else if (arg == "--size") {
      const std::string size = value();
      char extra = 0;
      if (std::sscanf(size.c_str(), "%dx%d%c", &args.width, &args.height, &extra) != 2 ||
          args.width < 1 || args.height < 1 || args.width > kScreenWidth ||
          args.height > kScreenHeight) {
        throw ImportError("--size " + size + ": expected WxH of at most 320x200");
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw ImportError("unknown option " + arg + " (see --help)");
    } else if (args.command.empty()) {
      args.command = arg;
    } else {
      args.files.push_back(arg);
    }
  }
  if (args.command.empty()) throw ImportError("no command given (see --help)");
  if (args.files.size() != 2) {
    throw ImportError(args.command + ": expected IN and OUT (see --help)");
  }
  return args;
}

std::string base_name(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

content_tools::IndexedPicture read_palette_file(const std::string& path) {
  if (path.empty()) throw ImportError("--palette PNG is needed");
  content_tools::PngFile png;
  content_tools::ContentFault fault;
  content_tools::IndexedPicture picture;
  std::string bytes;
  if (!content_tools::read_content_file(path, bytes, fault)) throw ImportError(fault.message());
  if (!png.open(bytes, fault)) throw ImportError(path + ": " + fault.place + ": " + fault.fault);
  if (png.header().colour_type != content_tools::PngHeader::kIndexedColour) {
    throw ImportError(path + ": --palette must be an indexed PNG");
  }
  if (uint64_t{png.header().width} * png.header().height > 1u << 24) {
    throw ImportError(path + ": too large for a palette picture");
  }
  if (!png.decode(picture, fault)) {
    throw ImportError(path + ": " + fault.place + ": " + fault.fault);
  }
  return picture;
}

std::string ranges_text(const std::vector<IndexRange>& ranges) {
  std::string text;
  for (const IndexRange& r : ranges) {
    text += (text.empty() ? "" : ", ") + std::to_string(r.first) + "-" + std::to_string(r.last);
  }
  return text;
}

std::string fit_placement(const RgbaImage& source, const FitPlan& plan) {
  if (source.width == plan.target_width && source.height == plan.target_height &&
      plan.source_width == source.width && plan.source_height == source.height) {
    return "pixel for pixel from " + std::to_string(source.width) + " x " +
           std::to_string(source.height);
  }
  char text[160];
  const bool cut = plan.source_width < source.width || plan.source_height < source.height;
  std::snprintf(text, sizeof text,
                "%s %.0f x %.0f of %d x %d scaled by %.4f x %.4f to %d x %d at %d,%d",
                cut ? "cut" : "the whole",
                plan.source_width, plan.source_height, source.width, source.height,
                plan.target_width / plan.source_width, plan.target_height / plan.source_height,
                plan.target_width, plan.target_height, plan.target_x, plan.target_y);
  return text;
}

std::string fit_text(const RgbaImage& source, const FitPlan& plan) {
  static constexpr const char* kTurns[] = {"", "", "mirrored", "turned 180 degrees", "flipped",
                                           "transposed", "turned 90 degrees clockwise",
                                           "transversed", "turned 90 degrees anticlockwise"};
  const std::string turned =
      source.exif_orientation == 1
          ? ""
          : std::string(" (") + kTurns[source.exif_orientation] + " as its EXIF orientation says)";
  return fit_placement(source, plan) + turned;
}

RgbaImage fitted(const RgbaImage& source, int width, int height, AspectRule rule,
                 FitPlan& plan) {
  plan = plan_fit(source.width, source.height, width, height, rule);
  return scale_onto_area(source, plan, width, height);
}

void import_picture(const Arguments& args) {
  const RgbaImage source = read_image(args.files[0]);
  FitPlan plan;
  RgbaImage screen = fitted(source, kScreenWidth, kScreenHeight, args.aspect, plan);
  flatten_onto_black(screen);
  const IndexedImage picture = quantise_picture(screen, args.keep_free);
  write_indexed_png(args.files[1], picture);
  std::fprintf(
      stderr, "%s: 320 x 200, %s; %d colours of 6-bit levels used%s%s; RMS error %.2f of 255\n",
      args.files[1].c_str(), fit_text(source, plan).c_str(), colours_used(picture),
      args.keep_free.empty() ? "" : ", entries kept free: ", ranges_text(args.keep_free).c_str(),
      rms_error(screen, picture));
}

// Of entries that hold the same colour (the black of unused and kept-free entries, say), the
// sheet takes one that the picture itself shows, so that it does not take a cycling colour.
void prefer_entries_the_picture_uses(const content_tools::IndexedPicture& picture,
                                     std::vector<bool>& usable) {
  std::vector<bool> shown(usable.size(), false);
  for (uint8_t p : picture.pixels) {
    if (p < shown.size()) shown[p] = true;
  }
  const std::vector<uint8_t>& rgb = picture.palette_rgb8;
  for (size_t i = 0; i < usable.size(); ++i) {
    if (!usable[i] || shown[i]) continue;
    for (size_t j = 0; j < usable.size(); ++j) {
      if (usable[j] && shown[j] && std::equal(&rgb[3 * i], &rgb[3 * i + 3], &rgb[3 * j])) {
        usable[i] = false;
        break;
      }
    }
  }
}

void import_font(const Arguments& args) {
  const content_tools::IndexedPicture palette = read_palette_file(args.palette);
  RgbaImage sheet = read_image(args.files[0]);
  if (sheet.width > kScreenWidth || sheet.height > kScreenHeight) {
    throw ImportError(args.files[0] + ": " + std::to_string(sheet.width) + " x " +
                      std::to_string(sheet.height) +
                      ", larger than the 320 x 200 sheet (glyphs are placed by pixel, so a "
                      "sheet is not scaled)");
  }
  flatten_onto_black(sheet);
  // The sheet on a black page of the screen's size.
  RgbaImage page{kScreenWidth, kScreenHeight, {}};
  page.rgba.assign(size_t{kScreenWidth} * kScreenHeight * 4, 0);
  for (size_t i = 3; i < page.rgba.size(); i += 4) page.rgba[i] = 255;
  for (int y = 0; y < sheet.height; ++y) {
    std::copy_n(&sheet.rgba[size_t(y) * sheet.width * 4], size_t(sheet.width) * 4,
                &page.rgba[size_t(y) * kScreenWidth * 4]);
  }
  std::vector<bool> usable(palette.palette_rgb8.size() / 3, true);
  for (const IndexRange& r : args.keep_free) {
    for (int i = r.first; i <= r.last && i < int(usable.size()); ++i) usable[size_t(i)] = false;
  }
  prefer_entries_the_picture_uses(palette, usable);
  IndexedImage font{kScreenWidth, kScreenHeight, {}, palette.palette_rgb8};
  font.pixels = remap_onto_palette(page, palette.palette_rgb8, usable, 0.0f);
  write_indexed_png(args.files[1], font);
  std::fprintf(stderr,
               "%s: 320 x 200 from %d x %d onto the palette of %s, to the nearest colours: %d "
               "used; RMS error %.2f of 255\n",
               args.files[1].c_str(), sheet.width, sheet.height, args.palette.c_str(),
               colours_used(font), rms_error(page, font));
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

void import_zoom_picture(const Arguments& args) {
  int width = args.width;
  int height = args.height;
  if (width == 0) {
    for (const ZoomPicture& z : kZoomPictures) {
      if (base_name(args.files[1]) == z.name) {
        width = z.width;
        height = z.height;
      }
    }
    if (width == 0) {
      throw ImportError(args.files[1] + ": not a name of zoomshow's pictures; give --size WxH");
    }
  }
  const content_tools::IndexedPicture palette = read_palette_file(args.palette);
  const RgbaImage source = read_image(args.files[0]);
  FitPlan plan;
  RgbaImage area = fitted(source, width, height, args.aspect, plan);
  std::vector<bool> transparent(size_t(width) * height);
  for (size_t i = 0; i < transparent.size(); ++i) transparent[i] = area.rgba[4 * i + 3] < 128;
  flatten_onto_black(area);
  std::vector<bool> usable(palette.palette_rgb8.size() / 3, true);
  usable[0] = false;
  IndexedImage picture{width, height, {}, palette.palette_rgb8};
  picture.pixels = remap_onto_palette(area, palette.palette_rgb8, usable, 1.0f);
  size_t transparent_count = 0;
  for (size_t i = 0; i < transparent.size(); ++i) {
    if (transparent[i]) {
      picture.pixels[i] = 0;
      ++transparent_count;
    }
  }
  write_indexed_png(args.files[1], picture);
  std::fprintf(stderr,
               "%s: %d x %d, %s, on the palette of %s: %d colours used, %zu pixels "
               "transparent; RMS error %.2f of 255\n",
               args.files[1].c_str(), width, height, fit_text(source, plan).c_str(),
               args.palette.c_str(), colours_used(picture), transparent_count,
               rms_error(area, picture));
}

void import_sample_file(const Arguments& args) {
  const SampleImport sample =
      import_sample(args.files[0], zoomshow::kSampleBytes, args.from_seconds);
  write_sample_wav(args.files[1], sample.samples);
  std::string fit;
  if (args.from_seconds > 0) {
    char from[48];
    std::snprintf(from, sizeof from, "from %.3f s on, ", args.from_seconds);
    fit = from;
  }
  if (sample.fade_samples > 0) {
    fit += "cut to " + std::to_string(sample.samples.size()) + " with a fade-out over the last " +
          std::to_string(sample.fade_samples);
  } else if (size_t(sample.resampled_samples) < sample.samples.size()) {
    fit += "padded with " + std::to_string(sample.samples.size() - sample.resampled_samples) +
           " of silence";
  } else {
    fit += "the length exactly";
  }
  std::fprintf(stderr,
               "%s: %zu samples, mono, unsigned 8-bit, %d Hz, from %s (%s, %d Hz, %d channel%s, "
               "%lld frames); resampled by %.5f to %lld, %s\n",
               args.files[1].c_str(), sample.samples.size(), kSampleRateHz, args.files[0].c_str(),
               sample.source_format.c_str(), sample.source_rate, sample.source_channels,
               sample.source_channels == 1 ? "" : "s", static_cast<long long>(sample.source_frames),
               double{kSampleRateHz} / sample.source_rate,
               static_cast<long long>(sample.resampled_samples), fit.c_str());
}

}  // namespace
}  // namespace show_import

int main(int argc, char** argv) {
  using namespace show_import;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (std::string(argv[i]) == "--version") {
      std::printf("show-import %s\n", host::kVersion);
      return 0;
    }
  }
  // The pictures that libimagequant gets are at most 320 x 200: its threads cost more in
  // spinning while they wait than they save, in CPU and in time.
  if (!std::getenv("OMP_NUM_THREADS")) omp_set_num_threads(1);
  try {
    const Arguments args = parse(argc, argv);
    if (args.command == "picture") import_picture(args);
    else if (args.command == "font") import_font(args);
    else if (args.command == "zoom-picture") import_zoom_picture(args);
    else if (args.command == "sample") import_sample_file(args);
    else throw ImportError("unknown command " + args.command + " (see --help)");
  } catch (const WriteError& e) {
    std::fprintf(stderr, "show-import: %s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "show-import: %s\n", e.what());
    return 2;
  }
  return 0;
}
