// show-import: turns pictures and sounds of any common kind into the shows' content files.
#include <omp.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "host/version.h"
#include "host/content/content_files.h"
#include "host/content/formats/png_file.h"
#include "tools/import/image_files.h"
#include "tools/import/import_error.h"
#include "tools/import/picture_import.h"
#include "tools/import/sample_import.h"
#include "zoomshow/image.h"

namespace show_import {
namespace {

// main prints this on stdout for --help. Its figures are written out by hand, while the code takes
// them from elsewhere: the ranges from the checks in parse and parse_range, the sample's length
// from zoomshow::kSampleBytes. A change there has to be repeated here.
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
    "      --pad-cut                  take a sound file cut short (it ends before its header\n"
    "                            says) as far as it decodes, padded with silence; without it\n"
    "                            such a file is refused\n"
    "\n"
    "  --help                    this text (also -h)\n"
    "  --version                 the version, and the commit it was built from\n"
    "\n"
    "Each command prints what it did on stderr, so that an OUT of /dev/stdout holds the file\n"
    "alone. Exit status: 0 done, 1 the output could not be written, 2 bad input or options.\n";

// One set of options serves all four commands, and each command reads just the fields it needs.
// Once parse has returned, files holds exactly two names: files[0] is IN and files[1] is OUT.
struct Arguments {
  std::string command;
  std::vector<std::string> files;
  AspectRule aspect = AspectRule::fit;
  std::vector<IndexRange> keep_free;
  std::string palette;
  // 0 stands for no --size given. parse refuses sizes below 1, so import_zoom_picture_file can
  // tell the two apart by the width alone.
  int width = 0;
  int height = 0;
  double from_seconds = 0;
  bool pad_cut = false;
};

IndexRange parse_range(const std::string& text) {
  int first = -1;
  int last = -1;
  char extra = 0;
  // The trailing %c catches leftovers: "3-9" converts two items and passes, "3-9x" converts three
  // and "3" one, and both are refused. Together, first <= last and last <= 255 bound first from
  // above as well.
  if (std::sscanf(text.c_str(), "%d-%d%c", &first, &last, &extra) != 2 || first < 0 ||
      last > 255 || first > last) {
    throw ImportError("--keep-free " + text + ": expected FIRST-LAST with 0 <= FIRST <= LAST <= 255");
  }
  return {first, last};
}

// A single pass over the words: options may stand anywhere, the first other word is the command
// and the rest are files. A repeated option overwrites its earlier value, except --keep-free,
// whose ranges add up. The first fault throws.
Arguments parse(int argc, char** argv) {
  Arguments args;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw ImportError(arg + " needs a value");
      // Moves the loop's own i on, so the value is not read again as a word. A value may therefore
      // begin with a dash: "--from -3" reaches the check of the seconds rather than "unknown
      // option".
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
    } else if (arg == "--pad-cut") {
      args.pad_cut = true;
    } else if (arg == "--from") {
      const std::string from = value();
      char* end = nullptr;
      args.from_seconds = std::strtod(from.c_str(), &end);
      // strtod stops at the first character it cannot use, so "12.5s" leaves end on the s. An
      // empty text has to be tested by itself, as it leaves end on the terminator with a result of
      // 0. The negated comparison also refuses "nan", and the upper limit refuses "inf".
      if (from.empty() || *end != 0 || !(args.from_seconds >= 0) || args.from_seconds > 1e7) {
        throw ImportError("--from " + from + ": expected seconds, 0 or more (as 12.5)");
      }
    } else if (arg == "--size") {
      const std::string size = value();
      char extra = 0;
      // %c refuses trailing text as in parse_range. sscanf writes straight into args, but a
      // refused size throws, so half-read values do not leave parse.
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
  // The command's name is not checked here but in main, after this count: "paint" with one file is
  // told of IN and OUT, with two files of the unknown command.
  if (args.files.size() != 2) {
    throw ImportError(args.command + ": expected IN and OUT (see --help)");
  }
  return args;
}

// "shows/stamp.png" gives "stamp.png"; a path without a slash comes back whole, and one ending in
// a slash gives an empty name.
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
  // png gets only the bytes, so the path is put before its faults here.
  if (!png.open(bytes, fault)) throw ImportError(path + ": " + fault.place + ": " + fault.fault);
  if (png.header().colour_type != content_tools::PngHeader::kIndexedColour) {
    throw ImportError(path + ": --palette must be an indexed PNG");
  }
  // Tested between open and decode, so that a header claiming a huge picture is refused before its
  // pixels are unpacked. The product is taken in 64 bits because 65536 x 65536 would wrap to 0 in
  // 32. 4096 x 4096 is exactly the limit and passes.
  if (uint64_t{png.header().width} * png.header().height > 1u << 24) {
    throw ImportError(path + ": too large for a palette picture");
  }
  if (!png.decode(picture, fault)) {
    throw ImportError(path + ": " + fault.place + ": " + fault.fault);
  }
  return picture;
}

void import_picture_file(const Arguments& args) {
  // The rule here must be the one import_picture gets. For a 2560 x 1600 JPEG, fit allows 1/8 but
  // crop only 1/4: at 1/8 the cropped part would be 267 pixels wide and have to be enlarged to
  // 320.
  const ScaleChoice scale = [&](int width, int height) {
    return scale_denominator(width, height, kScreenWidth, kScreenHeight, args.aspect);
  };
  const PictureImport picture =
      import_picture(read_image(args.files[0], scale), args.aspect, args.keep_free);
  write_indexed_png(args.files[1], picture.image);
  // Comes after the write, so a WriteError skips it and the report appears only for a file that
  // was written.
  std::fprintf(stderr, "%s: %s\n", args.files[1].c_str(), picture.report.c_str());
}

void import_font_file(const Arguments& args) {
  // Read before the sheet, so a missing --palette is reported first. The sheet is then read
  // without a ScaleChoice, at its full size.
  const content_tools::IndexedPicture palette = read_palette_file(args.palette);
  const PictureImport font =
      import_font(read_image(args.files[0]), args.files[0], palette, args.palette, args.keep_free);
  write_indexed_png(args.files[1], font.image);
  std::fprintf(stderr, "%s: %s\n", args.files[1].c_str(), font.report.c_str());
}

void import_zoom_picture_file(const Arguments& args) {
  int width = args.width;
  int height = args.height;
  // --size wins over OUT's name, and is the only way for an OUT such as /dev/stdout, whose base
  // name is no picture's. This runs before any file is read.
  if (width == 0 && !zoom_picture_size(base_name(args.files[1]), width, height)) {
    throw ImportError(args.files[1] + ": not a name of zoomshow's pictures; give --size WxH");
  }
  const content_tools::IndexedPicture palette = read_palette_file(args.palette);
  // Measured against the picture's own area, not the screen: a 1000 x 1000 JPEG fitted onto 64 x
  // 48 can be decoded at 1/8. width and height are captured by reference and must be settled by
  // now.
  const ScaleChoice scale = [&](int full_width, int full_height) {
    return scale_denominator(full_width, full_height, width, height, args.aspect);
  };
  const PictureImport picture = import_zoom_picture(read_image(args.files[0], scale), width, height,
                                                    args.aspect, palette, args.palette);
  write_indexed_png(args.files[1], picture.image);
  std::fprintf(stderr, "%s: %s\n", args.files[1].c_str(), picture.report.c_str());
}

void import_sample_file(const Arguments& args) {
  SoundSource source;
  // One byte is one sample, so the length asked for lasts about 3.9 seconds at 6,500 Hz. source is
  // handed in here and then read by sample_report.
  const SampleImport sample =
      import_sample(args.files[0], zoomshow::kSampleBytes, args.from_seconds, source, args.pad_cut);
  write_sample_wav(args.files[1], sample.samples);
  std::fprintf(stderr, "%s: %s\n", args.files[1].c_str(),
               sample_report(source, sample, args.from_seconds).c_str());
}

}  // namespace
}  // namespace show_import

int main(int argc, char** argv) {
  using namespace show_import;
  // Looked for ahead of parse, so that both work without a command or files and beside arguments
  // that parse would refuse.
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
  // The input that a fault without a name of its own (no memory left) is told of.
  std::string input;
  for (int i = 1, files = 0; i < argc; ++i) {
    // The command counts as 1 and IN as 2: "picture photo.png out.png" gives photo.png. The count
    // runs on past 2, so OUT does not replace it.
    if (argv[i][0] != '-' && ++files == 2) input = argv[i];
  }
  try {
    const Arguments args = parse(argc, argv);
    if (args.command == "picture") import_picture_file(args);
    else if (args.command == "font") import_font_file(args);
    else if (args.command == "zoom-picture") import_zoom_picture_file(args);
    else if (args.command == "sample") import_sample_file(args);
    else throw ImportError("unknown command " + args.command + " (see --help)");
  } catch (const WriteError& e) {
    std::fprintf(stderr, "show-import: %s\n", e.what());
    return 1;
  } catch (const std::bad_alloc&) {
    // This handler has to stand before the one for std::exception, from which bad_alloc derives,
    // or the message would lack the input's name.
    std::fprintf(stderr, "show-import: %s: not enough memory to import it\n", input.c_str());
    return 2;
  } catch (const std::exception& e) {
    // ImportError ends here, from bad options as well as bad input, since parse runs inside the
    // try.
    std::fprintf(stderr, "show-import: %s\n", e.what());
    return 2;
  }
  return 0;
}
