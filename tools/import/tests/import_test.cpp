// show-import run as a user runs it, on photos and sounds that the tests make; what it writes
// must be content that the shows' own content checks accept, and look and sound like its input.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/content/content_files.h"
#include "host/content/formats/png_file.h"
#include "host/content/scrollshow/scrollshow_content.h"
#include "host/content/zoomshow/zoomshow_content.h"
#include "tools/import/image_files.h"
#include "tools/import/screen_fit.h"
#include "zoomshow/image.h"

namespace {

namespace fs = std::filesystem;

struct ImportRun {
  int status = -1;
  std::string output;  // stdout and stderr
};

// show-import with the arguments and a redirection of its stderr: its stdout through a pipe, byte
// for byte, and its status.
ImportRun run_command(const std::string& command);

ImportRun run_show_import(const std::string& arguments, const std::string& stderr_to) {
  return run_command(std::string(SHOW_IMPORT) + " " + arguments + " 2>" + stderr_to);
}

// A shell command's stdout and status.
ImportRun run_command(const std::string& command) {
  ImportRun run;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  char buffer[1 << 16];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
    run.output.append(buffer, got);
  }
  const int status = pclose(pipe.release());
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

ImportRun show_import(const std::string& arguments) {
  return run_show_import(arguments, "&1");
}

// What show-import writes on stdout; stderr goes to the file `errors`.
ImportRun show_import_stdout(const std::string& arguments, const std::string& errors) {
  return run_show_import(arguments, errors);
}

std::string read_bytes(const std::string& file) {
  std::string bytes;
  content_tools::ContentFault fault;
  EXPECT_TRUE(content_tools::read_content_file(file, bytes, fault)) << fault.message();
  return bytes;
}

class ImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id too: other builds of the project may run the same test at the same time.
    std::string name = std::string("show_import_") + test->test_suite_name() + "_" + test->name() +
                       "_" + std::to_string(getpid());
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = fs::temp_directory_path() / name;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // A copy of a shipped content directory, in which the test puts imported files.
  std::string content_copy(const char* shipped) const {
    const fs::path copy = dir_ / "content";
    fs::create_directories(copy);
    fs::copy(shipped, copy, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    return copy.string();
  }

  fs::path dir_;
};

// Smooth gradients with noise over them, and an alpha that falls off to the right.
struct Photo {
  int width;
  int height;
  std::vector<uint8_t> rgba;
};

Photo make_photo(int width, int height, bool fading_alpha) {
  Photo photo{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
  std::mt19937 noise(7);
  std::uniform_int_distribution<int> jitter(-12, 12);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &photo.rgba[(size_t(y) * width + x) * 4];
      const double u = double(x) / width;
      const double v = double(y) / height;
      const int base[3] = {int(255 * u), int(255 * v), int(255 * (0.5 + 0.5 * std::sin(6 * u + 3 * v)))};
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::clamp(base[c] + jitter(noise), 0, 255));
      p[3] = fading_alpha ? uint8_t(255 - 200 * u) : 255;
    }
  }
  return photo;
}

// The photo in one of libpng's formats (RGB, RGBA, grey, 16-bit linear...).
void write_png(const std::string& file, const Photo& photo, png_uint_32 format) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(photo.width);
  image.height = png_uint_32(photo.height);
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> converted;
  if (format == PNG_FORMAT_RGBA) {
    ASSERT_TRUE(png_image_write_to_file(&image, file.c_str(), 0, photo.rgba.data(), 0, nullptr));
    return;
  }
  // Through memory: written as RGBA, read back in the wanted format, written again.
  png_alloc_size_t size = 0;
  ASSERT_TRUE(png_image_write_get_memory_size(image, size, 0, photo.rgba.data(), 0, nullptr));
  std::vector<uint8_t> memory(size);
  ASSERT_TRUE(png_image_write_to_memory(&image, memory.data(), &size, 0, photo.rgba.data(), 0, nullptr));
  png_image back{};
  back.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&back, memory.data(), size));
  back.format = format;
  converted.resize(PNG_IMAGE_SIZE(back));
  ASSERT_TRUE(png_image_finish_read(&back, nullptr, converted.data(), 0, nullptr));
  ASSERT_TRUE(png_image_write_to_file(&back, file.c_str(), 0, converted.data(), 0, nullptr));
}

// A JPEG as programs for print save it: CMYK, stored inverted with Adobe's marker.
void write_jpeg(const std::string& file, const Photo& photo, int exif_orientation = 0,
                bool cmyk = false) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.c_str(), "wb"), std::fclose);
  ASSERT_TRUE(out);
  jpeg_stdio_dest(&info, out.get());
  info.image_width = JDIMENSION(photo.width);
  info.image_height = JDIMENSION(photo.height);
  info.input_components = cmyk ? 4 : 3;
  info.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  if (exif_orientation) {
    // EXIF of one tag in IFD0, little-endian: Orientation (0112h), a SHORT.
    const uint8_t exif[] = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0,
                            0x12, 0x01, 3, 0, 1, 0, 0, 0, uint8_t(exif_orientation), 0, 0, 0,
                            0, 0, 0, 0};
    jpeg_write_marker(&info, JPEG_APP0 + 1, exif, sizeof exif);
  }
  const size_t components = size_t(info.input_components);
  std::vector<uint8_t> row(size_t(photo.width) * components);
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < photo.width; ++x) {
      const uint8_t* rgb = &photo.rgba[(size_t(info.next_scanline) * photo.width + x) * 4];
      uint8_t* out = &row[size_t(x) * components];
      if (!cmyk) {
        std::copy_n(rgb, 3, out);
        continue;
      }
      // Black takes what the three share; each colour is the rest of its channel.
      const int most = std::max({rgb[0], rgb[1], rgb[2]});
      for (int c = 0; c < 3; ++c) out[c] = uint8_t(most ? 255 * rgb[c] / most : 255);
      out[3] = uint8_t(most);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
}

content_tools::IndexedPicture read_indexed(const std::string& file) {
  content_tools::PngFile png;
  content_tools::ContentFault fault;
  content_tools::IndexedPicture picture;
  std::string bytes;
  EXPECT_TRUE(content_tools::read_content_file(file, bytes, fault)) << fault.message();
  EXPECT_TRUE(png.open(bytes, fault)) << fault.place << ": " << fault.fault;
  EXPECT_TRUE(png.decode(picture, fault)) << fault.place << ": " << fault.fault;
  return picture;
}

// The mean colour of a block of the photo composited onto black, in 8-bit sRGB.
double block_mean(const Photo& photo, int x0, int y0, int x1, int y1, int c) {
  double sum = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = &photo.rgba[(size_t(y) * photo.width + x) * 4];
      sum += p[c] * (p[3] / 255.0);
    }
  }
  return sum / ((x1 - x0) * (y1 - y0));
}

double block_mean(const content_tools::IndexedPicture& picture, int x0, int y0, int x1, int y1,
                  int c) {
  double sum = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) sum += picture.palette_rgb8[3 * picture.pixels[size_t(y) * picture.width + x] + c];
  }
  return sum / ((x1 - x0) * (y1 - y0));
}

// The first fault of a load, or "".
std::string first_fault(const content_tools::LoadedContent& loaded) {
  return loaded.faults.empty() ? "" : loaded.faults[0].message();
}

void expect_scrollshow_accepts(const std::string& dir) {
  EXPECT_EQ(first_fault(content_tools::load_directory(scrollshow_tools::kShowFormat, dir)), "");
}

// The zoomshow image of a content directory, as the packer makes it.
std::unique_ptr<zoomshow::ZoomImage> zoomshow_image(const std::string& dir) {
  const content_tools::LoadedContent loaded =
      content_tools::load_directory(zoomshow_tools::kShowFormat, dir);
  EXPECT_EQ(first_fault(loaded), "");
  auto image = std::make_unique<zoomshow::ZoomImage>();
  std::memcpy(static_cast<void*>(image.get()), loaded.image_bytes.data(),
              loaded.image_bytes.size());
  return image;
}

struct PhotoCase {
  const char* name;
  int width;
  int height;
  bool alpha;
  png_uint_32 png_format;  // 0: JPEG
  bool cmyk = false;       // a JPEG in CMYK
};

void PrintTo(const PhotoCase& c, std::ostream* os) { *os << c.name; }

class PictureImport : public ImportTest, public ::testing::WithParamInterface<PhotoCase> {};

// Photos of a 4:3 shape fill the screen: every block of the picture has the colour of the same
// block of the photo, and the packer takes the picture and a font mapped onto its palette.
TEST_P(PictureImport, GivesAPictureThePackerTakesAndThatLooksLikeThePhoto) {
  const PhotoCase& c = GetParam();
  const Photo photo = make_photo(c.width, c.height, c.alpha);
  const std::string input = path(std::string("photo.") + (c.png_format ? "png" : "jpg"));
  if (c.png_format) {
    write_png(input, photo, c.png_format);
  } else {
    write_jpeg(input, photo, 0, c.cmyk);
  }
  const std::string content = content_copy(SCROLLSHOW_SHIPPED_CONTENT_DIR);
  const ImportRun picture = show_import("picture " + input + " " + content + "/picture.png");
  ASSERT_EQ(picture.status, 0) << picture.output;
  EXPECT_NE(picture.output.find("320 x 200"), std::string::npos) << picture.output;
  const ImportRun font = show_import("font " SCROLLSHOW_SHIPPED_CONTENT_DIR "/font.png " + content +
                               "/font.png --palette " + content + "/picture.png");
  ASSERT_EQ(font.status, 0) << font.output;
  expect_scrollshow_accepts(content);

  const content_tools::IndexedPicture out = read_indexed(content + "/picture.png");
  ASSERT_EQ(out.width, 320);
  ASSERT_EQ(out.height, 200);
  const bool grey = c.png_format & PNG_FORMAT_FLAG_COLOR ? false : c.png_format != 0;
  double worst = 0;
  for (int by = 0; by < 10; ++by) {
    for (int bx = 0; bx < 10; ++bx) {
      const int sx0 = bx * c.width / 10, sx1 = (bx + 1) * c.width / 10;
      const int sy0 = by * c.height / 10, sy1 = (by + 1) * c.height / 10;
      for (int ch = 0; ch < 3; ++ch) {
        double expected = block_mean(photo, sx0, sy0, sx1, sy1, ch);
        if (grey) {
          expected = 0;  // the grey form of the photo is what was stored; compare its level
          for (int k = 0; k < 3; ++k) expected += block_mean(photo, sx0, sy0, sx1, sy1, k) / 3;
        }
        const double got = block_mean(out, bx * 32 + 3, by * 20 + 3, bx * 32 + 29, by * 20 + 17, ch);
        worst = std::max(worst, std::fabs(got - expected));
      }
    }
  }
  // Grey is stored by libpng as luminance, not the mean; allow for that besides dithering.
  EXPECT_LT(worst, grey ? 40 : 16);
}

INSTANTIATE_TEST_SUITE_P(
    Photos, PictureImport,
    ::testing::Values(PhotoCase{"RgbPng", 641, 481, false, PNG_FORMAT_RGB},
                      PhotoCase{"RgbaPng", 333, 250, true, PNG_FORMAT_RGBA},
                      PhotoCase{"Rgb16Png", 401, 301, false, PNG_FORMAT_LINEAR_RGB},
                      PhotoCase{"GreyPng", 157, 118, false, PNG_FORMAT_GRAY},
                      PhotoCase{"Jpeg", 1001, 751, false, 0},
                      PhotoCase{"CmykJpeg", 800, 600, false, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct ScaleCase {
  int width, height, area_width, area_height;
  show_import::AspectRule rule;
  int denominator;
};

// A JPEG is decoded smaller by the largest of 1, 2, 4, 8 that still leaves, in each direction,
// as many pixels in the part the rule scales as that part fills of the area.
TEST(JpegScale, IsTheLargestThatStillCoversWhatTheRuleScales) {
  using show_import::AspectRule;
  const ScaleCase cases[] = {
      {640, 400, 320, 200, AspectRule::fit, 2},        // 320 x 200 covers 320 x 167
      {320, 200, 320, 200, AspectRule::fit, 1},        // the screen's own size
      {100, 60, 320, 200, AspectRule::stretch, 1},     // already smaller
      {4000, 3000, 320, 200, AspectRule::crop, 8},     // 500 x 375 of a 4:3 area
      {2560, 1600, 320, 200, AspectRule::fit, 8},      // 320 x 200 covers 320 x 167
      {2560, 1600, 320, 200, AspectRule::crop, 4},     // the cut 2133 wide is 267 at 1/8
      {2560, 1600, 320, 200, AspectRule::stretch, 8},  // exactly the area
      {2559, 1600, 320, 200, AspectRule::stretch, 8},  // 320 x 200 by rounding up
      {2552, 1600, 320, 200, AspectRule::stretch, 4},  // 319 wide at 1/8
      {1200, 4000, 320, 200, AspectRule::crop, 2},     // the cut 900 high; 300 wide at 1/4
      {1200, 4000, 320, 200, AspectRule::fit, 8},      // 150 x 500 covers 58 x 200
      {1000, 1000, 64, 48, AspectRule::fit, 8},        // a zoomshow area
  };
  for (const ScaleCase& c : cases) {
    EXPECT_EQ(show_import::scale_denominator(c.width, c.height, c.area_width, c.area_height, c.rule),
              c.denominator)
        << c.width << " x " << c.height << " onto " << c.area_width << " x " << c.area_height
        << ", rule " << int(c.rule);
  }
}

struct LargeJpegCase {
  const char* name;
  int width, height;
  const char* rule;
  show_import::AspectRule aspect;
  int decoded_width, decoded_height;  // as the import decodes the JPEG
};

void PrintTo(const LargeJpegCase& c, std::ostream* os) { *os << c.name; }

class LargeJpeg : public ImportTest, public ::testing::WithParamInterface<LargeJpegCase> {};

// A large JPEG is decoded smaller, and the picture made of it is the one its pixels give at
// full size (here the same photo losslessly, as a PNG): the same size and placement, the same
// colours but for the JPEG's and the dither's own small differences.
TEST_P(LargeJpeg, IsDecodedSmallerIntoThePictureOfItsFullSize) {
  const LargeJpegCase& c = GetParam();
  const Photo photo = make_photo(c.width, c.height, false);
  write_jpeg(path("photo.jpg"), photo);
  write_png(path("photo.png"), photo, PNG_FORMAT_RGB);

  const show_import::RgbaImage decoded =
      show_import::read_image(path("photo.jpg"), [&](int width, int height) {
        return show_import::scale_denominator(width, height, 320, 200, c.aspect);
      });
  EXPECT_EQ(decoded.width, c.decoded_width);
  EXPECT_EQ(decoded.height, c.decoded_height);
  EXPECT_EQ(decoded.full_width, c.width);
  EXPECT_EQ(decoded.full_height, c.height);

  const std::string rule = std::string(" --aspect ") + c.rule;
  const ImportRun jpeg = show_import("picture " + path("photo.jpg") + " " + path("jpeg.png") + rule);
  ASSERT_EQ(jpeg.status, 0) << jpeg.output;
  const ImportRun png = show_import("picture " + path("photo.png") + " " + path("png.png") + rule);
  ASSERT_EQ(png.status, 0) << png.output;
  // The report tells of the file's own size and placement, as the lossless import does.
  const auto placement = [](const ImportRun& run) {
    const std::string line = run.output.substr(0, run.output.find(';'));
    return line.substr(line.find(": ") + 2);
  };
  EXPECT_EQ(placement(jpeg), placement(png));
  EXPECT_NE(jpeg.output.find(" of " + std::to_string(c.width) + " x " + std::to_string(c.height)),
            std::string::npos) << jpeg.output;

  const content_tools::IndexedPicture from_jpeg = read_indexed(path("jpeg.png"));
  const content_tools::IndexedPicture from_png = read_indexed(path("png.png"));
  ASSERT_EQ(from_jpeg.width, 320);
  ASSERT_EQ(from_jpeg.height, 200);
  // Blocks of 4 x 4, so that the two palettes' dithers average out.
  double difference = 0;
  int samples = 0;
  for (int y = 0; y < 200; y += 4) {
    for (int x = 0; x < 320; x += 4) {
      for (int ch = 0; ch < 3; ++ch) {
        difference += std::fabs(block_mean(from_jpeg, x, y, x + 4, y + 4, ch) -
                                block_mean(from_png, x, y, x + 4, y + 4, ch));
        ++samples;
      }
    }
  }
  EXPECT_LT(difference / samples, 3.0);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, LargeJpeg,
    ::testing::Values(LargeJpegCase{"WideFit", 2560, 1600, "fit", show_import::AspectRule::fit, 320, 200},
                      LargeJpegCase{"WideCrop", 2560, 1600, "crop", show_import::AspectRule::crop, 640, 400},
                      LargeJpegCase{"PhotoCrop", 4000, 3000, "crop", show_import::AspectRule::crop, 500, 375}),
    [](const auto& info) { return std::string(info.param.name); });

// Every palette entry is an exact 8-bit form of a 6-bit level; the kept-free entries are black
// and no pixel uses them.
TEST_F(ImportTest, KeptFreeEntriesAreUnusedAndBlack) {
  const std::string input = path("photo.png");
  write_png(input, make_photo(800, 600, false), PNG_FORMAT_RGB);
  const std::string output = path("picture.png");
  const ImportRun run = show_import("picture " + input + " " + output +
                              " --keep-free 0-15 --keep-free 184-215 --keep-free 255-255");
  ASSERT_EQ(run.status, 0) << run.output;
  const content_tools::IndexedPicture out = read_indexed(output);
  ASSERT_EQ(out.palette_rgb8.size(), 768u);
  auto kept = [](int i) { return i <= 15 || (i >= 184 && i <= 215) || i == 255; };
  std::vector<int> uses(256);
  for (uint8_t p : out.pixels) ++uses[p];
  int used = 0;
  for (int i = 0; i < 256; ++i) {
    for (int ch = 0; ch < 3; ++ch) {
      const int v = out.palette_rgb8[size_t(3 * i + ch)];
      const int level = (v * 63 + 127) / 255;
      EXPECT_EQ(v, (level * 255 + 31) / 63) << "entry " << i;
      if (kept(i)) {
        EXPECT_EQ(v, 0) << "entry " << i;
      }
    }
    if (kept(i)) {
      EXPECT_EQ(uses[size_t(i)], 0) << "entry " << i;
    }
    used += uses[size_t(i)] > 0;
  }
  // A noisy photo needs every colour it can have.
  EXPECT_GT(used, 200);
}

// Colour 0 is what the show puts where the picture is not yet or no more (tiles still to come,
// the lines a slide has left): black, as on a screen just switched on, even for a photo of
// bright colours only.
TEST_F(ImportTest, ColourZeroIsBlackForABrightPhoto) {
  Photo sky = make_photo(640, 480, false);
  for (size_t i = 0; i < sky.rgba.size(); i += 4) {
    for (int c = 0; c < 3; ++c) sky.rgba[i + size_t(c)] = uint8_t(160 + sky.rgba[i + size_t(c)] / 3);
  }
  write_png(path("sky.png"), sky, PNG_FORMAT_RGB);
  const ImportRun run = show_import("picture " + path("sky.png") + " " + path("picture.png"));
  ASSERT_EQ(run.status, 0) << run.output;
  const content_tools::IndexedPicture out = read_indexed(path("picture.png"));
  EXPECT_EQ(out.palette_rgb8[0] + out.palette_rgb8[1] + out.palette_rgb8[2], 0);
  std::vector<bool> used(256);
  for (uint8_t p : out.pixels) used[p] = true;
  EXPECT_GT(std::count(used.begin(), used.end(), true), 200);
}

// A pipe or a device named as OUT (/dev/stdout, /dev/null) gets the file and stays what it is:
// a file renamed over it would take the place of the system's device.
TEST_F(ImportTest, APipeNamedAsTheOutputGetsThePictureAndStays) {
  write_png(path("photo.png"), make_photo(400, 300, false), PNG_FORMAT_RGB);
  const std::string pipe = path("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Opened first, without waiting, so that show-import finds a reader.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::atomic<bool> done{false};
  ImportRun run;
  std::thread importer([&] {
    run = show_import("picture " + path("photo.png") + " " + pipe);
    done = true;
  });
  std::string png;
  for (bool last = false; !last;) {
    last = done;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(reader, buffer, sizeof buffer)) > 0) png.append(buffer, size_t(got));
    if (!last) ::usleep(1000);
  }
  importer.join();
  ::close(reader);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(fs::is_fifo(pipe));
  content_tools::PngFile file;
  content_tools::ContentFault fault;
  ASSERT_TRUE(file.open(png, fault)) << fault.place << ": " << fault.fault;
  EXPECT_EQ(file.header().width, 320u);
}

// A symbolic link named as OUT (/dev/stdout is one) is followed: the file it points at gets the
// picture and the link stays.
TEST_F(ImportTest, ASymbolicLinkNamedAsTheOutputIsFollowedAndKept) {
  write_png(path("photo.png"), make_photo(40, 30, false), PNG_FORMAT_RGB);
  fs::create_directory(path("real"));
  fs::create_symlink(path("real/picture.png"), path("link.png"));
  const ImportRun run = show_import("picture " + path("photo.png") + " " + path("link.png"));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(fs::is_symlink(path("link.png")));
  EXPECT_EQ(read_indexed(path("real/picture.png")).width, 320);
}

// An output that cannot be written: named with the reason, status 1, nothing left behind.
TEST_F(ImportTest, AnOutputThatCannotBeWrittenIsNamedWithStatusOne) {
  write_png(path("photo.png"), make_photo(40, 30, false), PNG_FORMAT_RGB);
  fs::create_directory(path("sub"));
  const struct {
    std::string out;
    std::string message;
  } cases[] = {
      {path("none/out.png"), path("none/out.png") + ": cannot be written (No such file or directory)"},
      {path("sub"), path("sub") + ": cannot be written (Is a directory)"},
      {path("sub") + "/", path("sub") + "/: cannot be written (Is a directory)"},
  };
  for (const auto& c : cases) {
    const ImportRun run = show_import("picture " + path("photo.png") + " " + c.out);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output, "show-import: " + c.message + "\n");
    EXPECT_TRUE(fs::is_empty(path("sub"))) << c.out;
  }
}

// A font sheet of white glyphs on black, onto a picture whose kept-free entries are black as
// its borders are: the sheet's black is the picture's own, not an entry kept for a cycle.
TEST_F(ImportTest, AFontTakesThePicturesBlackOverAKeptFreeOne) {
  const std::string photo = path("wide.png");
  write_png(photo, make_photo(1600, 900, false), PNG_FORMAT_RGB);
  const std::string picture = path("picture.png");
  ASSERT_EQ(show_import("picture " + photo + " " + picture + " --keep-free 0-15").status, 0);
  Photo sheet{320, 200, std::vector<uint8_t>(320 * 200 * 4, 0)};
  for (size_t i = 0; i < sheet.rgba.size(); i += 4) {
    const size_t x = (i / 4) % 320;
    sheet.rgba[i] = sheet.rgba[i + 1] = sheet.rgba[i + 2] = x % 8 < 2 ? 255 : 0;
    sheet.rgba[i + 3] = 255;
  }
  write_png(path("sheet.png"), sheet, PNG_FORMAT_RGB);
  const ImportRun run = show_import("font " + path("sheet.png") + " " + path("font.png") +
                                    " --palette " + picture);
  ASSERT_EQ(run.status, 0) << run.output;
  const content_tools::IndexedPicture shown = read_indexed(picture);
  const content_tools::IndexedPicture font = read_indexed(path("font.png"));
  std::vector<bool> in_picture(256);
  for (uint8_t p : shown.pixels) in_picture[p] = true;
  for (size_t i = 0; i < font.pixels.size(); ++i) {
    ASSERT_GE(font.pixels[i], 16) << "pixel " << i;
    const uint8_t* rgb = &font.palette_rgb8[3 * size_t{font.pixels[i]}];
    if (i % 320 % 8 >= 2) {
      ASSERT_EQ(rgb[0] + rgb[1] + rgb[2], 0) << "pixel " << i;
      ASSERT_TRUE(in_picture[font.pixels[i]]) << "pixel " << i;
    }
  }
}

struct OrientationCase {
  int orientation;
  bool portrait;     // as it is to be seen
  int red_quadrant;  // where the photo's top-left corner shows: 0 top left, 1 top right,
                     // 2 bottom left, 3 bottom right
};

void PrintTo(const OrientationCase& c, std::ostream* os) { *os << c.orientation; }

class OrientedJpeg : public ImportTest, public ::testing::WithParamInterface<OrientationCase> {};

// A camera stores a portrait as a landscape JPEG with an orientation tag: the picture shows it
// upright, fitted between borders.
TEST_P(OrientedJpeg, IsShownAsItsOrientationTagSays) {
  const OrientationCase& c = GetParam();
  Photo photo{400, 300, std::vector<uint8_t>(400 * 300 * 4)};
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) {
      uint8_t* p = &photo.rgba[(size_t(y) * 400 + x) * 4];
      const bool corner = x < 200 && y < 150;
      p[0] = corner ? 230 : 20;
      p[1] = 20;
      p[2] = corner ? 20 : 230;
      p[3] = 255;
    }
  }
  write_jpeg(path("camera.jpg"), photo, c.orientation);
  const ImportRun run = show_import("picture " + path("camera.jpg") + " " + path("picture.png"));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("EXIF") != std::string::npos, c.orientation != 1) << run.output;
  const content_tools::IndexedPicture out = read_indexed(path("picture.png"));
  auto red = [&](int x, int y) {
    const uint8_t* rgb = &out.palette_rgb8[3 * out.pixels[size_t(y) * 320 + x]];
    return rgb[0] > 150 && rgb[2] < 100;
  };
  // A portrait is 180 pixels wide, from x = 70 (3:4 on pixels 6/5 as tall as wide).
  const int left = c.portrait ? 70 : 0;
  const int width = c.portrait ? 180 : 320;
  for (int q = 0; q < 4; ++q) {
    const int x = left + width / 4 + (q % 2) * width / 2;
    const int y = 50 + (q / 2) * 100;
    EXPECT_EQ(red(x, y), q == c.red_quadrant) << "quadrant " << q;
  }
  if (c.portrait) {
    EXPECT_EQ(out.palette_rgb8[3 * out.pixels[100 * 320 + 30]], 0);  // the border
  }
}

INSTANTIATE_TEST_SUITE_P(Tags, OrientedJpeg,
                         ::testing::Values(OrientationCase{1, false, 0}, OrientationCase{2, false, 1},
                                           OrientationCase{3, false, 3}, OrientationCase{4, false, 2},
                                           OrientationCase{5, true, 0}, OrientationCase{6, true, 1},
                                           OrientationCase{7, true, 3}, OrientationCase{8, true, 2}),
                         [](const auto& info) { return std::to_string(info.param.orientation); });

struct AspectCase {
  const char* rule;
  int width;
  int height;
  int border_rows;     // black rows at the top (and as many at the bottom)
  int border_columns;  // black columns at the left (and at the right)
};

void PrintTo(const AspectCase& c, std::ostream* os) { *os << c.rule; }

class AspectImport : public ImportTest, public ::testing::WithParamInterface<AspectCase> {};

// The screen is 4:3 with pixels 6/5 as tall as wide: a 16:9 photo fitted leaves 25 black rows
// above and below, a square one 40 columns at the sides; cropped or stretched, none.
TEST_P(AspectImport, PlacesThePhotoAsTheRuleSays) {
  const AspectCase& c = GetParam();
  Photo photo{c.width, c.height, std::vector<uint8_t>(size_t(c.width) * c.height * 4, 255)};
  const std::string input = path("white.png");
  write_png(input, photo, PNG_FORMAT_RGB);
  const std::string output = path("picture.png");
  const ImportRun run = show_import(std::string("picture ") + input + " " + output + " --aspect " + c.rule);
  ASSERT_EQ(run.status, 0) << run.output;
  const content_tools::IndexedPicture out = read_indexed(output);
  auto lit = [&](int x, int y) {
    const uint8_t* rgb = &out.palette_rgb8[3 * out.pixels[size_t(y) * 320 + x]];
    return rgb[0] + rgb[1] + rgb[2] > 600;
  };
  auto dark = [&](int x, int y) {
    const uint8_t* rgb = &out.palette_rgb8[3 * out.pixels[size_t(y) * 320 + x]];
    return rgb[0] + rgb[1] + rgb[2] == 0;
  };
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool border = y < c.border_rows || y >= 200 - c.border_rows || x < c.border_columns ||
                          x >= 320 - c.border_columns;
      // The filter's edge may shade the pixel next to a border.
      const bool edge = (c.border_rows && (y == c.border_rows || y == 199 - c.border_rows)) ||
                        (c.border_columns && (x == c.border_columns || x == 319 - c.border_columns));
      if (border) {
        ASSERT_TRUE(dark(x, y)) << x << "," << y;
      } else if (!edge) {
        ASSERT_TRUE(lit(x, y)) << x << "," << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, AspectImport,
                         ::testing::Values(AspectCase{"fit", 1600, 900, 25, 0},
                                           AspectCase{"fit", 600, 600, 0, 40},
                                           AspectCase{"crop", 1600, 900, 0, 0},
                                           AspectCase{"crop", 600, 600, 0, 0},
                                           AspectCase{"stretch", 600, 600, 0, 0}),
                         [](const auto& info) {
                           return std::string(info.param.rule) + std::to_string(info.param.width) +
                                  "x" + std::to_string(info.param.height);
                         });

// zoomshow's pictures on its shared palette: the packer takes them, and what was transparent
// in the photo is entry 0, which nothing else uses.
TEST_F(ImportTest, ZoomPicturesFollowTheSharedPaletteAndTransparency) {
  const std::string content = content_copy(ZOOMSHOW_SHIPPED_CONTENT_DIR);
  const std::string input = path("photo.png");
  write_png(input, make_photo(350, 300, true), PNG_FORMAT_RGBA);
  for (const char* name : {"first-zoom.png", "second-zoom.png", "stamp.png", "rising.png",
                           "frame1.png", "frame2.png", "frame3.png"}) {
    const ImportRun run = show_import("zoom-picture " + input + " " + content + "/" + name +
                                " --aspect stretch --palette " + content + "/palette.png");
    ASSERT_EQ(run.status, 0) << name << ": " << run.output;
  }
  zoomshow_image(content);

  // The photo's alpha falls from 255 at the left to 55 at the right: below half past x = 0.64.
  const content_tools::IndexedPicture rising = read_indexed(content + "/rising.png");
  for (int y = 0; y < rising.height; ++y) {
    for (int x = 0; x < rising.width; ++x) {
      const uint8_t index = rising.pixels[size_t(y) * rising.width + x];
      const double u = (x + 0.5) / rising.width;
      if (u < 0.6) {
        EXPECT_NE(index, 0) << x << "," << y;
      } else if (u > 0.7) {
        EXPECT_EQ(index, 0) << x << "," << y;
      }
    }
  }
}

// A tone of `hz` in every channel, `seconds` long; an octave lower before `lower_until`.
void write_tone(const std::string& file, int format, int rate, int channels, double seconds,
                double hz, double lower_until = 0) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> out(sf_open(file.c_str(), SFM_WRITE, &info), sf_close);
  ASSERT_TRUE(out) << sf_strerror(nullptr);
  const auto frames = size_t(seconds * rate);
  std::vector<float> data(frames * size_t(channels));
  for (size_t f = 0; f < frames; ++f) {
    const double t = double(f) / rate;
    const double phase = t < lower_until ? hz / 2 * t : hz / 2 * lower_until + hz * (t - lower_until);
    for (int c = 0; c < channels; ++c) data[f * size_t(channels) + size_t(c)] = float(0.5 * std::sin(2 * M_PI * phase));
  }
  ASSERT_EQ(sf_writef_float(out.get(), data.data(), sf_count_t(frames)), sf_count_t(frames));
}

struct SoundCase {
  const char* name;
  int format;
  int rate;
  int channels;
  double seconds;
  double from = 0;  // --from, when above 0
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

class SampleImport : public ImportTest, public ::testing::WithParamInterface<SoundCase> {};

// The sample the packer takes, with the tone at its pitch and level; a long sound ends in a
// fade to silence, a short one is padded with silence.
TEST_P(SampleImport, GivesTheSampleThePackerTakesWithTheToneKept) {
  const SoundCase& c = GetParam();
  const std::string input = path(std::string("tone.") + c.name);
  const double hz = 440;
  write_tone(input, c.format, c.rate, c.channels, c.seconds, hz, c.from);
  const std::string content = content_copy(ZOOMSHOW_SHIPPED_CONTENT_DIR);
  const ImportRun run = show_import("sample " + input + " " + content + "/sample.wav" +
                                    (c.from > 0 ? " --from " + std::to_string(c.from) : ""));
  ASSERT_EQ(run.status, 0) << run.output;
  const auto image = zoomshow_image(content);

  const uint8_t* s = image->sample;
  const size_t length = zoomshow::kSampleBytes;
  const auto sounding = std::min(length, size_t((c.seconds - c.from) * 6500));
  // Pitch: zero crossings over the sounding part, away from its ends.
  int crossings = 0;
  int peak = 0;
  for (size_t i = 200; i + 200 < sounding; ++i) {
    crossings += (s[i] < 128) != (s[i + 1] < 128);
    peak = std::max(peak, std::abs(int(s[i]) - 128));
  }
  const double seconds = (sounding - 400) / 6500.0;
  EXPECT_NEAR(crossings / (2 * seconds), hz, 3);
  EXPECT_NEAR(peak, 64, 2);  // half of full scale
  if ((c.seconds - c.from) * 6500 < length) {
    for (size_t i = sounding + 20; i < length; ++i) ASSERT_EQ(s[i], 128) << i;
    EXPECT_NE(run.output.find("padded"), std::string::npos) << run.output;
  } else {
    EXPECT_NEAR(s[length - 1], 128, 1);
    for (size_t i = length - 130; i < length; ++i) ASSERT_LE(std::abs(int(s[i]) - 128), 64 * (length - i) / 130 + 2) << i;
    EXPECT_NE(run.output.find("cut"), std::string::npos) << run.output;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, SampleImport,
    ::testing::Values(SoundCase{"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 5.0},
                      SoundCase{"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 22050, 1, 2.0},
                      SoundCase{"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000, 2, 4.5},
                      // The part from --from on: the octave below before it is not heard.
                      SoundCase{"wav_from", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 12.0, 6.5},
                      SoundCase{"flac_from", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 32000, 1, 5.0, 3.0}),
    [](const auto& info) { return std::string(info.param.name); });

// stdout holds the written file alone, the report of what was done goes to stderr: nothing on
// stdout for an OUT that is a file, and the same bytes for an OUT of /dev/stdout, a pipe or a
// file behind it.
TEST_F(ImportTest, StdoutHoldsTheWrittenFileAlone) {
  write_png(path("photo.png"), make_photo(40, 30, false), PNG_FORMAT_RGB);
  write_tone(path("tone.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 1.0, 440);
  const struct {
    const char* command;
    std::string input;
    const char* options;
    bool through_a_pipe;
  } cases[] = {
      {"picture", path("photo.png"), "", true},
      {"font", SCROLLSHOW_SHIPPED_CONTENT_DIR "/font.png",
       " --palette " SCROLLSHOW_SHIPPED_CONTENT_DIR "/picture.png", true},
      {"zoom-picture", path("photo.png"),
       " --size 40x30 --palette " ZOOMSHOW_SHIPPED_CONTENT_DIR "/palette.png", true},
      {"sample", path("tone.wav"), "", false},
      {"sample", path("tone.wav"), "", true},
  };
  const std::string errors = path("errors.txt");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const std::string file = path(std::string("out.") + c.command);
    const std::string start = std::string(c.command) + " " + c.input + " ";
    const ImportRun to_file = show_import_stdout(start + file + c.options, errors);
    ASSERT_EQ(to_file.status, 0) << read_bytes(errors);
    EXPECT_EQ(to_file.output, "");
    const std::string said = read_bytes(errors);
    EXPECT_EQ(said.rfind(file + ": ", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    const std::string captured = path("captured");
    const ImportRun to_stdout = show_import_stdout(
        start + "/dev/stdout" + c.options + (c.through_a_pipe ? "" : " >" + captured), errors);
    ASSERT_EQ(to_stdout.status, 0) << read_bytes(errors);
    EXPECT_TRUE((c.through_a_pipe ? to_stdout.output : read_bytes(captured)) == read_bytes(file));
    EXPECT_EQ(read_bytes(errors).rfind("/dev/stdout: ", 0), 0u) << read_bytes(errors);
  }
}

// An input read from a pipe (/dev/stdin, a FIFO) gives what the same file gives: it is read
// once, where opening it twice would find it empty or wait for ever.
TEST_F(ImportTest, AnInputFromAPipeGivesWhatTheFileGives) {
  write_png(path("photo.png"), make_photo(40, 30, false), PNG_FORMAT_RGB);
  write_jpeg(path("photo.jpg"), make_photo(40, 30, false));
  write_tone(path("tone.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 1.0, 440);
  write_tone(path("tone.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 2, 1.0, 440);
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  const struct {
    const char* command;
    const char* input;
    const char* out;
  } cases[] = {
      {"picture", "photo.png", "out.png"},
      {"picture", "photo.jpg", "out.png"},
      {"sample", "tone.wav", "out.wav"},
      {"sample", "tone.flac", "out.wav"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string import = std::string(SHOW_IMPORT) + " " + c.command + " ";
    const std::string in = path(c.input);
    const std::string out = path(c.out);
    ASSERT_EQ(run_command(import + in + " " + out).status, 0);
    const std::string expected = read_bytes(out);
    const std::string ways[] = {
        "cat " + in + " | " + import + "/dev/stdin " + out,
        import + path("fifo") + " " + out + " & cat " + in + " > " + path("fifo") + "; wait $!",
        import + "/dev/stdin " + out + " < " + in,
    };
    for (const std::string& way : ways) {
      SCOPED_TRACE(way);
      fs::remove(out);
      EXPECT_EQ(run_command(way).status, 0);
      EXPECT_TRUE(fs::exists(out) && read_bytes(out) == expected);
    }
  }
}

// A sound file that ends before its header says, as a download cut off: refused with where it
// ended (never libsndfile's "No Error."), or with --pad-cut taken as far as it decodes and
// padded, the report saying so. Each file holds a tone for 4 s, longer than the sample.
TEST_F(ImportTest, ASoundCutShortIsRefusedOrPaddedWhenAsked) {
  const struct {
    const char* file;
    int format;
    double keep;          // the part of the file's bytes kept
    const char* refused;  // what the line says after "cut short: "
    bool decodes;         // whether anything before the cut decodes, to be padded
  } cases[] = {
      {"cut.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.3, "of the 176400 frames its header gives",
       true},
      {"cut.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.3, "of the 176400 frames its header gives",
       true},
      {"cut.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.6,
       "0 frames could be decoded and its length cannot be found", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    write_tone(path(c.file), c.format, 44100, 1, 4.0, 440);
    fs::resize_file(path(c.file), uintmax_t(double(fs::file_size(path(c.file))) * c.keep));
    const ImportRun refused = show_import("sample " + path(c.file) + " " + path("out.wav"));
    EXPECT_EQ(refused.status, 2) << refused.output;
    EXPECT_NE(refused.output.find(path(c.file) + ": cut short: "), std::string::npos) << refused.output;
    EXPECT_NE(refused.output.find(c.refused), std::string::npos) << refused.output;
    EXPECT_EQ(refused.output.find("No Error"), std::string::npos) << refused.output;
    EXPECT_FALSE(fs::exists(path("out.wav")));
    const ImportRun padded =
        show_import("sample " + path(c.file) + " " + path("out.wav") + " --pad-cut");
    if (!c.decodes) {
      EXPECT_EQ(padded.status, 2) << padded.output;  // nothing to pad
      continue;
    }
    EXPECT_EQ(padded.status, 0) << padded.output;
    EXPECT_NE(padded.output.find("cut short in the file at frame"), std::string::npos)
        << padded.output;
    // The sound ends where the file did: silence after it.
    const std::string wav = read_bytes(path("out.wav"));
    ASSERT_EQ(wav.size(), 44u + zoomshow::kSampleBytes);
    EXPECT_NE(wav[44 + 100], char(128));
    EXPECT_EQ(wav.substr(wav.size() - 1000), std::string(1000, char(128)));
    fs::remove(path("out.wav"));
  }
}

// A sound that cannot be read: one line naming the file and what is wrong, in show-import's
// words, libsndfile's after them where they add to it; status 2, nothing written.
TEST_F(ImportTest, ASoundThatCannotBeReadIsNamedInPlainWords) {
  std::FILE* text = std::fopen(path("voice.txt").c_str(), "w");
  std::fputs("hello, this is not a sound\n", text);
  std::fclose(text);
  std::fclose(std::fopen(path("empty.wav").c_str(), "w"));
  write_tone(path("tone.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 0.5, 440);
  fs::copy_file(path("tone.wav"), path("cut.wav"));
  fs::resize_file(path("cut.wav"), 30);  // cut in its header, as by a download that stopped
  // libsndfile's own words for the file, as it says them.
  auto libsndfile_words = [](const std::string& file) {
    SF_INFO info{};
    EXPECT_EQ(sf_open(file.c_str(), SFM_READ, &info), nullptr);
    std::string words = sf_strerror(nullptr);
    EXPECT_FALSE(words.empty());
    if (!words.empty() && words.back() == '.') words.pop_back();
    return words;
  };
  const std::string unreadable = "not a sound file show-import can read (WAV, FLAC or OGG)";
  const struct {
    const char* file;
    std::string message;
  } cases[] = {
      {"voice.txt", unreadable + ": " + libsndfile_words(path("voice.txt"))},
      {"empty.wav", "empty, " + unreadable},
      {"cut.wav", unreadable + ": " + libsndfile_words(path("cut.wav"))},
      {"none.wav", "cannot be opened (No such file or directory)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const ImportRun run = show_import("sample " + path(c.file) + " " + path("out.wav"));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, "show-import: " + path(c.file) + ": " + c.message + "\n");
    EXPECT_FALSE(fs::exists(path("out.wav")));
  }
}

struct FaultCase {
  const char* name;
  std::string arguments;  // $D is the test's directory
  std::string message;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class Faults : public ImportTest, public ::testing::WithParamInterface<FaultCase> {};

// Bad input: one line naming the fault, status 2, nothing written.
TEST_P(Faults, AreNamedInOneLineWithStatusTwo) {
  const FaultCase& c = GetParam();
  write_png(path("photo.png"), make_photo(40, 30, false), PNG_FORMAT_RGB);
  write_png(path("wide.png"), make_photo(400, 30, false), PNG_FORMAT_RGB);
  write_tone(path("short.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 0.5, 440);
  // Files cut short, as by a download that stopped.
  write_jpeg(path("cut.jpg"), make_photo(400, 300, false));
  fs::resize_file(path("cut.jpg"), fs::file_size(path("cut.jpg")) / 2);
  fs::copy_file(path("photo.png"), path("cut.png"));
  fs::resize_file(path("cut.png"), fs::file_size(path("cut.png")) - 30);
  std::FILE* text = std::fopen(path("notes.txt").c_str(), "w");
  std::fputs("not a picture\n", text);
  std::fclose(text);
  fs::create_symlink("/dev/zero", path("zero.png"));
  {
    // Small files that claim much: a text chunk of 2 GB, a picture of 16000 x 16000.
    std::string png = read_bytes(path("photo.png"));
    std::string claims = png.substr(0, 33) + std::string("\x7F\xFF\xFF\xFFtEXtab", 10) +
                         png.substr(33);
    std::ofstream(path("claims.png"), std::ios::binary) << claims;
    const char size[8] = {0, 0, 0x3E, (char)0x80, 0, 0, 0x3E, (char)0x80};
    png.replace(16, 8, size, 8);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    std::ofstream(path("huge.png"), std::ios::binary) << png;
  }
  fs::create_directory(path("photos"));
  std::string arguments = c.arguments;
  for (size_t at; (at = arguments.find("$D")) != std::string::npos;) arguments.replace(at, 2, dir_.string());
  const ImportRun run = show_import(arguments);
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  EXPECT_FALSE(fs::exists(path("out.png")));
  EXPECT_FALSE(fs::exists(path("out.wav")));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Faults,
    ::testing::Values(
        FaultCase{"NotAPicture", "picture $D/notes.txt $D/out.png", "notes.txt: neither a PNG nor a JPEG file"},
        FaultCase{"Missing", "picture $D/none.png $D/out.png", "none.png: cannot be opened"},
        FaultCase{"ADirectory", "picture $D/photos $D/out.png", "photos: is a directory, not a file"},
        FaultCase{"AChunkClaimingTwoGigabytes", "picture $D/claims.png $D/out.png",
                  "claims.png: PNG: chunk tEXt at byte 33 claims 2147483647 bytes, more than the file holds"},
        FaultCase{"AHeaderClaimingAHugePicture", "picture $D/huge.png $D/out.png",
                  "huge.png: a picture of 16000 x 16000 pixels cannot be imported"},
        FaultCase{"ADirectoryAsSound", "sample $D/photos $D/out.wav", "photos: is a directory, not a file"},
        FaultCase{"ALinkToADevice", "picture $D/zero.png $D/out.png", "zero.png: is a device, not a file"},
        FaultCase{"ALinkToADeviceAsSound", "sample $D/zero.png $D/out.wav", "zero.png: is a device, not a file"},
        FaultCase{"CutJpeg", "picture $D/cut.jpg $D/out.png", "cut.jpg: JPEG: Premature end of JPEG file"},
        FaultCase{"CutPng", "picture $D/cut.png $D/out.png", "cut.png: PNG: "},
        FaultCase{"BadRange", "picture $D/photo.png $D/out.png --keep-free 9-3", "--keep-free 9-3: expected FIRST-LAST"},
        FaultCase{"NoRoomLeft", "picture $D/photo.png $D/out.png --keep-free 0-254", "leaves 1 palette entries"},
        FaultCase{"BadAspect", "picture $D/photo.png $D/out.png --aspect wide", "--aspect wide: expected fit, crop or stretch"},
        FaultCase{"FontTooWide", "font $D/wide.png $D/out.png --palette " SCROLLSHOW_SHIPPED_CONTENT_DIR "/picture.png", "400 x 30, larger than the 320 x 200 sheet"},
        FaultCase{"FontWithoutPalette", "font $D/photo.png $D/out.png", "--palette PNG is needed"},
        FaultCase{"PaletteNotIndexed", "font $D/photo.png $D/out.png --palette $D/photo.png", "--palette must be an indexed PNG"},
        FaultCase{"ZoomNameUnknown", "zoom-picture $D/photo.png $D/out.png --palette " ZOOMSHOW_SHIPPED_CONTENT_DIR "/palette.png", "not a name of zoomshow's pictures"},
        FaultCase{"NotASound", "sample $D/notes.txt $D/out.wav", "notes.txt: "},
        FaultCase{"FromPastTheEnd", "sample $D/short.wav $D/out.wav --from 2", "the sound lasts 0.5"},
        FaultCase{"FromNotANumber", "sample $D/short.wav $D/out.wav --from soon", "--from soon: expected seconds"},
        FaultCase{"UnknownCommand", "paint $D/photo.png $D/out.png", "unknown command paint"},
        FaultCase{"OneFile", "picture $D/photo.png", "expected IN and OUT"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
