// The shipped content with one file changed in memory, as a web page hands dropped files over:
// each fault names the file, the place and the fault, a picture is refused before its pixels are
// decoded, and one load names every file at fault.
#include "host/content/zoomshow/zoomshow_content.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "host/content/scrollshow/scrollshow_content.h"
#include "zoomshow/image.h"

namespace zoomshow_tools {
namespace {

content_tools::ContentFiles shipped_files() {
  content_tools::ContentFiles files;
  content_tools::ContentFaults faults;
  EXPECT_TRUE(files.read_directory(ZOOMSHOW_CONTENT_DIR, kShowFormat.file_names, faults));
  return files;
}

std::string text_of(const content_tools::ContentFaults& faults) {
  std::string text;
  for (const auto& fault : faults) text += fault.message() + "\n";
  return text;
}

const std::string& shipped(const std::string& name) {
  static const content_tools::ContentFiles files = shipped_files();
  content_tools::ContentFaults faults;
  return *files.find(name, faults);
}

void put32(std::string& bytes, size_t at, uint32_t v, bool big_endian) {
  for (int i = 0; i < 4; ++i) {
    bytes[at + i] = static_cast<char>(v >> (big_endian ? 24 - 8 * i : 8 * i));
  }
}

// The PNG with its header (IHDR, right after the signature) claiming another size, its CRC
// made right again so that only the size is wrong.
std::string claiming_size(std::string png, uint32_t width, uint32_t height) {
  put32(png, 16, width, true);
  put32(png, 20, height, true);
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17);
  put32(png, 29, static_cast<uint32_t>(crc), true);
  return png;
}

// The shipped sample with one field of its format chunk (from byte 20) changed.
std::string sample_with(size_t field, uint32_t value, int bytes) {
  std::string wav = shipped("sample.wav");
  for (int i = 0; i < bytes; ++i) wav[20 + field + i] = static_cast<char>(value >> (8 * i));
  return wav;
}

TEST(ZoomshowContent, TheShippedFilesLoadIntoTheImage) {
  const content_tools::LoadedContent loaded = load_zoomshow_content(shipped_files());
  EXPECT_EQ(text_of(loaded.faults), "");
  EXPECT_EQ(loaded.image_bytes.size(), zoomshow::kInitialisedBytes);
}

TEST(ZoomshowContent, AFaultyFileIsNamedWithThePlaceAndTheFault) {
  const std::string& stamp = shipped("stamp.png");
  const size_t stamp_data = stamp.find("IDAT") - 4;
  const std::string fmt = ": chunk \"fmt \" at byte 12: ";
  const struct {
    const char* file;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"stamp.png", claiming_size(stamp, 1000000, 1000000),
       "stamp.png: header: size 1000000 x 1000000, expected 43 x 35"},
      {"rising.png", claiming_size(shipped("rising.png"), 60000, 60000),
       "rising.png: header: size 60000 x 60000, expected 175 x 150"},
      {"palette.png", claiming_size(shipped("palette.png"), 60000, 60000),
       "palette.png: header: size 60000 x 60000, expected at most 320 x 200"},
      {"stamp.png", stamp.substr(0, stamp_data + 100),
       "stamp.png: chunk IDAT at byte " + std::to_string(stamp_data) + ": truncated after byte " +
           std::to_string(stamp_data + 100)},
      {"sample.wav", sample_with(2, 2, 2), "sample.wav" + fmt + "2 channels, expected mono"},
      {"sample.wav", sample_with(14, 16, 2), "sample.wav" + fmt + "16 bits a sample"},
      {"sample.wav", sample_with(4, 8000, 4), "sample.wav" + fmt + "rate 8000 Hz, expected 6500"},
      {"sample.wav", sample_with(0, 3, 2), "sample.wav" + fmt + "not PCM (format 3)"},
      {"sample.wav", shipped("sample.wav").substr(0, 500),
       "sample.wav: chunk \"data\" at byte 36: truncated after byte 500"},
      {"sample.wav", "RIFX", "sample.wav: header: not a RIFF WAVE file"},
      {"stamp-places.txt", "0 0\n10 61 7\n", "stamp-places.txt:2: \"7\" after \"x y\""},
      {"credits.txt", "", "credits.txt: 0 lines, expected 6"},
  };
  for (const auto& c : cases) {
    content_tools::ContentFiles files = shipped_files();
    files.add(c.file, c.bytes);
    const std::string text = text_of(load_zoomshow_content(files).faults);
    EXPECT_EQ(text.rfind(std::string(ZOOMSHOW_CONTENT_DIR) + "/" + c.message, 0), 0u)
        << c.message << "\n"
        << text;
  }
}

TEST(ZoomshowContent, FilesInMemoryAreNamedAsTheyWereGiven) {
  content_tools::ContentFiles files;
  for (const std::string& name : kShowFormat.file_names) {
    if (name != "credits.txt") files.add(name, shipped(name));
  }
  files.add("frame2.png", "GIF89a");
  const content_tools::LoadedContent loaded = load_zoomshow_content(files);
  EXPECT_TRUE(loaded.image_bytes.empty());
  EXPECT_EQ(text_of(loaded.faults),
            "frame2.png: signature: not a PNG file\ncredits.txt: is missing\n");
}

// Dropped files that are scrollshow's content end with a line that names scrollshow; files that
// are merely incomplete, or hold more than a few of zoomshow's beside scrollshow's, do not.
TEST(ZoomshowContent, ScrollshowContentIsToldWhichProgramRunsIt) {
  const struct {
    size_t zoomshow_files;  // the first of kContentFiles, from the shipped content
    bool scrollshow_files;  // the shipped scrollshow content's files too
    bool hint;
  } cases[] = {
      {0, true, true}, {5, true, true}, {6, true, false}, {10, false, false}, {0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.zoomshow_files) + (c.scrollshow_files ? " and scrollshow's" : ""));
    content_tools::ContentFiles files;
    for (size_t i = 0; i < c.zoomshow_files; ++i) files.add(kContentFiles[i], shipped(kContentFiles[i]));
    if (c.scrollshow_files) {
      for (const char* name : scrollshow_tools::kContentFiles) {
        std::string bytes;
        content_tools::ContentFault fault;
        ASSERT_TRUE(content_tools::read_content_file(std::string(SCROLLSHOW_CONTENT_DIR) + "/" + name,
                                                     bytes, fault))
            << fault.message();
        files.add(name, bytes);
      }
    }
    const content_tools::ContentFaults faults = load_files(kShowFormat, files).faults;
    ASSERT_EQ(faults.size(), std::size(kContentFiles) - c.zoomshow_files + c.hint);
    const std::string last = faults.back().message();
    if (c.hint) {
      EXPECT_EQ(last, "the content: looks like scrollshow content: run it with scrollshow");
    } else {
      EXPECT_EQ(last, std::string(kContentFiles[std::size(kContentFiles) - 1]) + ": is missing");
    }
  }
}

}  // namespace
}  // namespace zoomshow_tools
