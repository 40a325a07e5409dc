// The stepped scaling of the zoom against its closed form, and the frame geometry.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "zoomshow/image.h"
#include "zoomshow/zoom.h"

namespace zoomshow {
namespace {

// Checks where the zoom takes each destination pixel from, by scaling pictures whose pixels hold
// their own coordinates. Each picture goes through the scaler twice, once coded by column and once
// by row, and the values that come out are compared with arithmetic done here and with tables
// worked out by hand. The buffer starts filled with this marker, so a pixel that was never written
// can be told from a copied one; that holds as long as no coded column or row number reaches 255.
constexpr uint8_t kUntouched = 0xFF;

struct Picture {
  const char* name;
  uint16_t width;
  uint16_t height;
};

constexpr Picture kPictures[] = {{"first", kFirstZoomWidth, kFirstZoomHeight},
                                 {"second", kSecondZoomWidth, kSecondZoomHeight}};

// A picture whose every pixel holds its own column (or row) number: the scaled result then says
// which source pixel each destination pixel took.
std::vector<uint8_t> coded_picture(const Picture& p, bool by_column) {
  std::vector<uint8_t> pixels(p.width * p.height);
  for (uint16_t y = 0; y < p.height; ++y) {
    // The number is narrowed to a byte, so it names a single column or row only while the picture
    // is at most 256 pixels each way.
    for (uint16_t x = 0; x < p.width; ++x) pixels[y * p.width + x] = by_column ? x : y;
  }
  return pixels;
}

std::vector<uint8_t> scaled(const Picture& p, uint16_t step, bool by_column) {
  const std::vector<uint8_t> picture = coded_picture(p, by_column);
  // The whole work area is marked, not just the picture's part, so that writes past the picture
  // show too.
  std::vector<uint8_t> buffer(kZoomBufferBytes, kUntouched);
  scale_picture(picture.data(), p.width, step, zoom_geometry(p.width, p.height, step),
                buffer.data());
  return buffer;
}

TEST(ZoomScaling, MatchesTheClosedFormInEveryFrameOfBothPictures) {
  for (const Picture& p : kPictures) {
    // From 1000 down to 100 by 50 makes 19 steps, one for each frame of the zoom.
    for (uint16_t s = 1000; s >= 100; s -= 50) {
      SCOPED_TRACE(::testing::Message() << p.name << " picture, step " << s);
      const ZoomGeometry g = zoom_geometry(p.width, p.height, s);
      const int x0 = (p.width - g.width) / 2;
      const int y0 = (p.height - g.height) / 2;
      const std::vector<uint8_t> columns = scaled(p, s, true);
      const std::vector<uint8_t> rows = scaled(p, s, false);
      for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
          const int at = y * p.width + x;
          const int i = x - x0;
          const int j = y - y0;
          if (i < 0 || i >= g.width || j < 0 || j >= g.height) {
            ASSERT_EQ(columns[at], kUntouched) << "outside the scaled image at " << x << "," << y;
            continue;
          }
          // The remainder is not reset between rows. With width 35 and step 550 a row advances
          // 19250, so row 1 starts with 50 and its pixel 1 comes from column (50 + 550) / 100 = 6,
          // where row 0 takes column 5.
          const int r = j * g.width * s % 100;  // the remainder carried into row j
          ASSERT_EQ(columns[at], (r + i * s) / 100) << "source column of pixel " << i << "," << j;
          ASSERT_EQ(rows[at], j * s / 100) << "source row of pixel " << i << "," << j;
        }
      }
      for (size_t at = p.width * p.height; at < kZoomBufferBytes; ++at) {
        ASSERT_EQ(columns[at], kUntouched) << "beyond the picture at " << at;
      }
    }
  }
}

TEST(ZoomScaling, FrameGeometry) {
  struct Case {
    uint16_t width, height, step, w, h, x0, y0;
  };
  // Sizes and margins round down: 195 wide at step 950 gives 19500 / 950 = 20, and (195 - 20) / 2
  // = 87.
  const Case cases[] = {
      {195, 60, 1000, 19, 6, 88, 27}, {195, 60, 950, 20, 6, 87, 27},
      {195, 60, 550, 35, 10, 80, 25}, {195, 60, 100, 195, 60, 0, 0},
      {71, 163, 1000, 7, 16, 32, 73}, {71, 163, 950, 7, 17, 32, 73},
      {71, 163, 550, 12, 29, 29, 67}, {71, 163, 100, 71, 163, 0, 0},
  };
  for (const Case& c : cases) {
    const ZoomGeometry g = zoom_geometry(c.width, c.height, c.step);
    const auto where = ::testing::Message() << c.width << "x" << c.height << " at step " << c.step;
    EXPECT_EQ(g.width, c.w) << where;
    EXPECT_EQ(g.height, c.h) << where;
    EXPECT_EQ(g.destination_start, c.y0 * c.width + c.x0) << where;
  }
}

// At step 550 the first picture's odd rows carry a remainder of 50 into the row.
TEST(ZoomScaling, OddRowsSampleFurtherRightWhenTheRemainderCarries) {
  const Picture& p = kPictures[0];
  const std::vector<uint8_t> columns = scaled(p, 550, true);
  const std::vector<uint8_t> rows = scaled(p, 550, false);
  // Top left corner of the scaled image at step 550: margins of 25 rows and 80 columns, as in the
  // geometry table.
  const int start = 25 * p.width + 80;
  const uint8_t even[] = {0, 5, 11, 16, 22, 27, 33, 38};
  const uint8_t odd[] = {0, 6, 11, 17, 22, 28, 33, 39};
  const uint8_t source_rows[] = {0, 5, 11, 16, 22, 27, 33, 38, 44, 49};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(columns[start + i], even[i]) << "row 0, pixel " << i;
    EXPECT_EQ(columns[start + p.width + i], odd[i]) << "row 1, pixel " << i;
  }
  for (int j = 0; j < 10; ++j) EXPECT_EQ(rows[start + j * p.width], source_rows[j]) << "row " << j;
}

}  // namespace
}  // namespace zoomshow
