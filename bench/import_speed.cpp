// import_speed SHOW_IMPORT [RUNS]: the time show-import takes to make picture.png from a
// 12-megapixel photo (4000 x 3000, gradients and noise), as a JPEG and as a PNG; prints the
// median wall time of RUNS runs (default 5) of each: the whole command, as a user waits for it.
#include <cstddef>
#include <cstdio>
// After the two above, which it needs.
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Rows run from the top, three bytes a pixel, without padding, as both writers expect. The seed is
// fixed, so every call gives the same pixels.
std::vector<uint8_t> make_photo() {
  std::vector<uint8_t> rgb(size_t{kWidth} * kHeight * 3);
  std::mt19937 noise(1);
  std::uniform_int_distribution<int> jitter(-6, 6);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double u = double(x) / kWidth, v = double(y) / kHeight;
      const double base[3] = {200 * u + 40 * std::sin(9 * v), 60 + 150 * v,
                              128 + 110 * std::sin(5 * u + 7 * v)};
      for (int c = 0; c < 3; ++c) {
        // The clamp must come before the narrowing, since red can fall below zero: at x = 0, y =
        // 1500 the base is 40 * sin(4.5), about -39, and a jitter of -6 makes -45, which would
        // wrap to 211 instead of ending at 0.
        rgb[(size_t(y) * kWidth + x) * 3 + c] =
            uint8_t(std::clamp(int(base[c]) + jitter(noise), 0, 255));
      }
    }
  }
  return rgb;
}

void write_jpeg(const std::string& path, const std::vector<uint8_t>& rgb) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  // Set before jpeg_create_compress, which may already report through it; the standard handler
  // prints the message and exits the program.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  FILE* out = std::fopen(path.c_str(), "wb");
  jpeg_stdio_dest(&info, out);
  info.image_width = kWidth;
  info.image_height = kHeight;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first; they include a quality, so
  // jpeg_set_quality has to follow.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // jpeg_write_scanlines advances next_scanline, which both picks the row here and ends the
    // loop.
    JSAMPROW row = const_cast<uint8_t*>(&rgb[size_t(info.next_scanline) * kWidth * 3]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(out);
}

void write_png(const std::string& path, const std::vector<uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  image.format = PNG_FORMAT_RGB;
  // A row stride of 0 means tightly packed rows, and the format has no colour map to pass.
  png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
}

// Needs runs >= 1, which main ensures. With an even count the upper of the two middle times is
// returned: of 4 runs, the third fastest. A command that fails ends the whole program, so no
// failed run is timed.
double median_seconds(const std::string& command, int runs) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "failed: %s\n", command.c_str());
      std::exit(1);
    }
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s SHOW_IMPORT [RUNS]\n", argv[0]);
    return 2;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const auto dir = std::filesystem::temp_directory_path() / "import_speed";
  std::filesystem::create_directories(dir);
  const std::vector<uint8_t> photo = make_photo();
  const std::string jpeg = (dir / "photo.jpg").string();
  const std::string png = (dir / "photo.png").string();
  write_jpeg(jpeg, photo);
  write_png(png, photo);
  for (const std::string& input : {jpeg, png}) {
    const std::string command =
        std::string(argv[1]) + " picture " + input + " " + (dir / "picture.png").string() + " 2>/dev/null";
    std::printf("%s (%ju bytes): %.3f s, median of %d\n", input.c_str(),
                static_cast<uintmax_t>(std::filesystem::file_size(input)),
                median_seconds(command, runs), runs);
  }
  // The variable only has to exist: even an empty value keeps the directory.
  if (!std::getenv("IMPORT_SPEED_KEEP")) std::filesystem::remove_all(dir);
  return 0;
}
