// The shipped content with one file changed: a faulty picture stops the packer with the file
// named, before it spends memory on a size that the header only claims.
#include "tools/zoomshow/content_pack.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "tools/zoomshow/content_error.h"

namespace zoomshow_tools {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The PNG with its header (IHDR, right after the signature) claiming another size, its CRC
// made right again so that only the size is wrong.
std::string claiming_size(std::string png, uint32_t width, uint32_t height) {
  for (int i = 0; i < 4; ++i) {
    png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
    png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  return png;
}

// The error that packing dir ends in; "" when it packs.
std::string pack_fault(const fs::path& dir) {
  auto image = std::make_unique<zoomshow::ZoomImage>();
  try {
    pack(dir.string(), *image);
  } catch (const ContentError& e) {
    return e.what();
  }
  return "";
}

TEST(ContentPack, APictureIsRefusedBeforeItsPixelsAreDecoded) {
  const fs::path dir = fs::path(::testing::TempDir()) / "zoomshow_content";
  fs::remove_all(dir);
  fs::copy(ZOOMSHOW_CONTENT_DIR, dir);
  ASSERT_EQ(pack_fault(dir), "");
  const std::string stamp = read_file(dir / "stamp.png");
  const size_t stamp_data = stamp.find("IDAT") - 4;
  const struct {
    const char* file;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"stamp.png", claiming_size(stamp, 1000000, 1000000),
       "header: size 1000000x1000000, expected 43x35"},
      {"rising.png", claiming_size(read_file(dir / "rising.png"), 60000, 60000),
       "header: size 60000x60000, expected 175x150"},
      {"palette.png", claiming_size(read_file(dir / "palette.png"), 60000, 60000),
       "header: size 60000x60000, expected at most 320x200"},
      {"stamp.png", stamp.substr(0, stamp_data + 100),
       "chunk IDAT at byte " + std::to_string(stamp_data) + ": truncated after byte " +
           std::to_string(stamp_data + 100)},
  };
  for (const auto& c : cases) {
    const std::string original = read_file(dir / c.file);
    std::ofstream(dir / c.file, std::ios::binary) << c.bytes;
    EXPECT_EQ(pack_fault(dir), (dir / c.file).string() + ": " + c.message);
    std::ofstream(dir / c.file, std::ios::binary) << original;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace zoomshow_tools
