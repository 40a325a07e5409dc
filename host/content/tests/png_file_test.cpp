// PNG files built chunk by chunk, so a test can claim any size, cut the file anywhere or break
// one chunk, and see the fault named with its place.
#include "host/content/formats/png_file.h"

#include "host/content/indexed_picture.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace content_tools {
namespace {

// PNG stores its numbers high byte first, so 3 becomes 00 00 00 03. Each cast keeps just the low
// eight bits of the shifted value.
std::string be32(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// The length counts the data alone, while the CRC covers the type and the data. A chunk is
// therefore its data plus 12 bytes: four each for length, type and CRC.
std::string chunk(const std::string& type, const std::string& data) {
  const std::string body = type + data;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size());
  return be32(static_cast<uint32_t>(data.size())) + body + be32(static_cast<uint32_t>(crc));
}

std::string deflated(const std::string& raw) {
  // compress() takes size as the room in out and sets it to the bytes it used. The string starts
  // at the worst case for this input and is then cut to the real length; otherwise spare zero
  // bytes would end up inside the chunk.
  uLongf size = compressBound(raw.size());
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
           raw.size());
  out.resize(size);
  return out;
}

constexpr int kWidth = 3;
constexpr int kHeight = 2;
const std::string kSignature = "\x89PNG\r\n\x1a\n";

std::string header_chunk(uint32_t width, uint32_t height, char bit_depth = 8) {
  // Eight bytes of size and these five make the 13 that IHDR must hold. The 3 is the indexed
  // colour type; compression, filter and interlace stay 0.
  return chunk("IHDR", be32(width) + be32(height) + std::string{bit_depth, 3, 0, 0, 0});
}

// A 3 x 2 picture of four colours: rows 0 1 2 and 3 2 1, each after its filter byte 0.
std::string image_chunk() {
  // The explicit 8 is needed because the data starts with a zero byte, which would end a plain C
  // string at once.
  return chunk("IDAT", deflated(std::string("\0\0\1\2\0\3\2\1", 8)));
}

std::string palette_chunk() {
  // Three bytes a colour: black, red, green and blue, so the greatest valid index is 3.
  return chunk("PLTE", std::string("\0\0\0\xff\0\0\0\xff\0\0\0\xff", 12));
}

std::string good_png() {
  return kSignature + header_chunk(kWidth, kHeight) + palette_chunk() + image_chunk() +
         chunk("IEND", "");
}

// Where each chunk of good_png() starts.
const size_t kPaletteAt = 8 + 25;
// The palette has 12 bytes of data and 12 around them, so IDAT starts at 33 + 24 = 57.
const size_t kImageAt = kPaletteAt + 24;
// The compressed size is up to zlib, so the end is measured from a chunk built the same way and
// not written as a number.
const size_t kEndAt = kImageAt + image_chunk().size();

TEST(PngFile, DecodesAnIndexedPictureAndItsPalette) {
  PngFile png;
  ContentFault fault;
  const std::string bytes = good_png();
  ASSERT_TRUE(png.open(bytes, fault)) << fault.place << fault.fault;
  EXPECT_EQ(png.header().width, 3u);
  EXPECT_EQ(png.header().height, 2u);
  IndexedPicture picture;
  ASSERT_TRUE(png.decode(picture, fault)) << fault.place << ": " << fault.fault;
  EXPECT_EQ(picture.width, kWidth);
  EXPECT_EQ(picture.height, kHeight);
  EXPECT_EQ(picture.pixels, (std::vector<uint8_t>{0, 1, 2, 3, 2, 1}));
  ASSERT_EQ(picture.palette_rgb8.size(), 12u);
  // Bytes 3 to 5 are colour 1, red. Its first byte must come back as the full 0xFF, that is, at
  // eight bits and not scaled down.
  EXPECT_EQ(picture.palette_rgb8[3], 0xFF);
  EXPECT_EQ(picture.palette_rgb8[4], 0);
}

// The size comes from the header alone: a claim of a million pixels square takes no memory.
TEST(PngFile, OpeningGivesTheHeadersSizeWithoutDecoding) {
  const std::string bytes = kSignature + header_chunk(1000000, 1000000) + palette_chunk() +
                            image_chunk() + chunk("IEND", "");
  PngFile png;
  ContentFault fault;
  ASSERT_TRUE(png.open(bytes, fault)) << fault.place << ": " << fault.fault;
  EXPECT_EQ(png.header().width, 1000000u);
  EXPECT_EQ(png.header().height, 1000000u);
  EXPECT_EQ(png.header().colour_type, PngHeader::kIndexedColour);
}

TEST(PngFile, OpeningNamesTheTruncationOrTheBrokenChunk) {
  const std::string good = good_png();
  std::string long_length = good;
  // The four length bytes of IDAT become 80 00 00 00, which is 2^31, one more than the greatest
  // length allowed. The type after them is intact, so the fault can still name IDAT.
  long_length.replace(kImageAt, 4, "\x80\0\0\0", 4);
  std::string bad_type = good;
  // Bytes 4 to 7 of a chunk are its type, so this turns PLTE into P7TE. The stored CRC no longer
  // fits either, but the type is the fault expected.
  bad_type[kPaletteAt + 5] = '7';
  // The cut at kImageAt + 15 leaves the length, the type and seven data bytes, so the place can
  // name IDAT. The cut at kEndAt + 3 ends within the length, before a type is known, so that place
  // gives just the byte.
  const struct {
    const char* name;
    std::string bytes;
    std::string place;
    std::string fault;
  } cases[] = {
      {"inside a chunk", good.substr(0, kImageAt + 15),
       "chunk IDAT at byte " + std::to_string(kImageAt),
       "truncated after byte " + std::to_string(kImageAt + 15)},
      {"inside a chunk's length", good.substr(0, kEndAt + 3),
       "chunk at byte " + std::to_string(kEndAt),
       "truncated after byte " + std::to_string(kEndAt + 3)},
      {"before IEND", good.substr(0, kEndAt), "chunks",
       "truncated after byte " + std::to_string(kEndAt) + ", before the IEND chunk"},
      {"a length over 2^31", long_length, "chunk IDAT at byte " + std::to_string(kImageAt),
       "bad chunk: length 2147483648 is more than 2^31 - 1"},
      {"a type not of letters", bad_type, "chunk at byte " + std::to_string(kPaletteAt),
       "bad chunk: its type is not four letters"},
      {"no header first", kSignature + palette_chunk() + chunk("IEND", ""), "chunk PLTE at byte 8",
       "bad chunk: a PNG starts with its IHDR chunk of 13 bytes"},
      {"not a PNG", "GIF89a and more", "signature", "not a PNG file"},
  };
  for (const auto& c : cases) {
    PngFile png;
    ContentFault fault;
    EXPECT_FALSE(png.open(c.bytes, fault)) << c.name;
    EXPECT_EQ(fault.place, c.place) << c.name;
    EXPECT_EQ(fault.fault, c.fault) << c.name;
  }
}

TEST(PngFile, DecodingNamesTheChunkAtFault) {
  const std::string good = good_png();
  std::string bad_crc = good;
  // The byte before IEND is the last of IDAT's CRC. Flipping one bit there leaves the lengths and
  // the data whole, so open() still succeeds and the fault has to come from decode().
  bad_crc[kEndAt - 1] ^= 1;
  // Header chunks have a fixed size, so claiming five rows for two rows of data does not move IEND
  // from kEndAt. Without the palette, IDAT follows the header directly, at 8 + 25 = 33.
  const struct {
    const char* name;
    std::string bytes;
    std::string place;
    std::string fault;
  } cases[] = {
      {"a CRC error", bad_crc, "chunk IDAT at byte " + std::to_string(kImageAt), "CRC error"},
      {"too few pixels",
       kSignature + header_chunk(kWidth, 5) + palette_chunk() + image_chunk() + chunk("IEND", ""),
       "chunk IEND at byte " + std::to_string(kEndAt), "Not enough image data"},
      {"sixteen bits a pixel",
       kSignature + header_chunk(kWidth, kHeight, 16) + palette_chunk() + image_chunk() +
           chunk("IEND", ""),
       "header", "16 bits a pixel, more than a palette has"},
      {"no palette", kSignature + header_chunk(kWidth, kHeight) + image_chunk() + chunk("IEND", ""),
       "chunk IDAT at byte 33", "Missing PLTE before IDAT"},
  };
  for (const auto& c : cases) {
    PngFile png;
    ContentFault fault;
    // These files must open: a fault found here already would mean that decode() was not tested.
    ASSERT_TRUE(png.open(c.bytes, fault)) << c.name << ": " << fault.fault;
    IndexedPicture picture;
    EXPECT_FALSE(png.decode(picture, fault)) << c.name;
    EXPECT_EQ(fault.place, c.place) << c.name;
    EXPECT_EQ(fault.fault, c.fault) << c.name;
  }
}

std::string text_of(const ContentFaults& faults) {
  std::string text;
  for (const auto& fault : faults) text += fault.message() + "\n";
  return text;
}

TEST(IndexedPicture, TheHeaderIsCheckedAgainstTheRuleBeforeDecoding) {
  ContentFiles files;
  files.add("good.png", good_png());
  files.add("huge.png", kSignature + header_chunk(1000000, 1000000) + palette_chunk() +
                            image_chunk() + chunk("IEND", ""));
  // Colour type 2 is plain RGB. The file has no IDAT, so the expected message must come from the
  // header and not from the pixels.
  files.add("rgb.png",
            kSignature + chunk("IHDR", be32(kWidth) + be32(kHeight) + std::string{8, 2, 0, 0, 0}) +
                chunk("IEND", ""));
  // A two-colour palette that the pixels 2 and 3 lie beyond.
  files.add("short.png", kSignature + header_chunk(kWidth, kHeight) +
                             chunk("PLTE", std::string(6, '\0')) + image_chunk() +
                             chunk("IEND", ""));
  IndexedPicture picture;
  ContentFaults faults;
  ASSERT_TRUE(read_indexed_picture(files, "good.png", {kWidth, kHeight}, picture, faults))
      << text_of(faults);
  EXPECT_EQ(picture.pixels, (std::vector<uint8_t>{0, 1, 2, 3, 2, 1}));
  // The third field of the rule turns the size into an upper limit: 3 x 2 fits within 3 x 4.
  EXPECT_TRUE(read_indexed_picture(files, "good.png", {kWidth, 4, true}, picture, faults));
  // With the fourth field false, the indices 2 and 3 pass although the palette has two colours.
  // The same file is refused below, where that field keeps its default.
  EXPECT_TRUE(
      read_indexed_picture(files, "short.png", {kWidth, kHeight, false, false}, picture, faults));
  // In short.png the row 0 1 2 comes first, so the first index beyond the palette is the 2 at (2,
  // 0). The 3 in the next row adds no second message.
  const struct {
    const char* name;
    PictureRule rule;
    const char* message;
  } cases[] = {
      {"good.png", {43, 35}, "good.png: header: size 3 x 2, expected 43 x 35"},
      {"good.png", {3, 1, true}, "good.png: header: size 3 x 2, expected at most 3 x 1"},
      {"huge.png", {320, 200}, "huge.png: header: size 1000000 x 1000000, expected 320 x 200"},
      {"rgb.png", {3, 2}, "rgb.png: header: not an indexed (palette) PNG (colour type 2)"},
      {"short.png", {3, 2}, "short.png: pixel (2, 0): index 2 beyond the palette of 2 colours"},
      {"gone.png", {3, 2}, "gone.png: is missing"},
  };
  for (const auto& c : cases) {
    // A fresh list for each case, hiding the outer one, lets the text be compared whole: exactly
    // one message and nothing left from an earlier case.
    ContentFaults faults;
    EXPECT_FALSE(read_indexed_picture(files, c.name, c.rule, picture, faults)) << c.message;
    EXPECT_EQ(text_of(faults), std::string(c.message) + "\n");
  }
}

// A directory names its files under its own name, and says why a file could not be read.
TEST(ContentFiles, ADirectoryIsReadWholeAndItsFaultsNamed) {
  namespace fs = std::filesystem;
  // Named by the process, so that two runs of the suite at once keep apart.
  const fs::path dir =
      fs::path(::testing::TempDir()) / ("content_files_" + std::to_string(getpid()));
  // A failed ASSERT returns before the removal at the end, and process numbers come round again,
  // so an old directory may be in the way.
  fs::remove_all(dir);
  // This makes the directory itself and, in it, a directory that has the name of a text file.
  fs::create_directories(dir / "sub.txt");
  // The stream is a temporary, closed at the end of the statement, so the bytes are on disk before
  // the read. The zero byte shows that content is not cut at a NUL.
  std::ofstream(dir / "a.txt", std::ios::binary) << std::string("x\0y", 3);
  ContentFiles files;
  ContentFaults faults;
  // Reading succeeds although b.txt does not exist and sub.txt is a directory. Their faults are
  // compared after both have been looked up.
  ASSERT_TRUE(files.read_directory(dir.string(), {"a.txt", "b.txt", "sub.txt"}, faults));
  const std::string* a = files.find("a.txt", faults);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(*a, std::string("x\0y", 3));
  EXPECT_EQ(files.find("b.txt", faults), nullptr);
  EXPECT_EQ(files.find("sub.txt", faults), nullptr);
  EXPECT_EQ(text_of(faults), dir.string() +
                                 "/b.txt: cannot be opened (No such file or directory)\n" +
                                 dir.string() + "/sub.txt: is a directory, not a file\n");
  // Here the directory itself is the fault, once a plain file and once nothing at all. The single
  // fault names that path, not the a.txt asked for.
  for (const fs::path& not_a_directory : {dir / "a.txt", dir / "none"}) {
    ContentFaults faults;
    EXPECT_FALSE(files.read_directory(not_a_directory.string(), {"a.txt"}, faults));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].file, not_a_directory.string());
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace content_tools
