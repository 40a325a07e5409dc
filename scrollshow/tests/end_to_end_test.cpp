// Both show executables run headless from the command line: the trace of their services, frames
// they displayed, and the text screen they leave.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "scrollshow/show_image.h"
#include "host/content/formats/png_pixels.h"
#include "host/content/scrollshow/scrollshow_content.h"

namespace {

namespace fs = std::filesystem;

// One line of the JSON Lines trace: its numbers by key, and the printed text if any.
struct Event {
  // Holds the unquoted values, such as vector, ax, port and t; read_trace drops quoted fields
  // other than ev and text.
  std::map<std::string, int64_t> numbers;
  std::string ev;
  std::string text;

  // A missing key reads as -1, so comparing it with an expected vector, port or count simply fails
  // and no entry is added to the map.
  int64_t operator[](const std::string& key) const {
    const auto it = numbers.find(key);
    return it == numbers.end() ? -1 : it->second;
  }
  bool is_int(int vector, int64_t ax) const {
    return ev == "int" && (*this)["vector"] == vector && (*this)["ax"] == ax;
  }
};

// On entry i stands on the opening quote; on return it stands just past the closing one, which
// lets read_trace go on from there.
std::string json_string(const std::string& line, size_t& i) {
  std::string s;
  for (++i; i < line.size() && line[i] != '"'; ++i) {
    if (line[i] != '\\') {
      s += line[i];
      continue;
    }
    const char e = line[++i];
    if (e == 'n')
      s += '\n';
    else if (e == 'r')
      s += '\r';
    else if (e == 't')
      s += '\t';
    else if (e == 'u') {
      s += static_cast<char>(std::stoi(line.substr(i + 1, 4), nullptr, 16));
      i += 4;
    } else {
      s += e;
    }
  }
  ++i;
  return s;
}

// Reads flat objects only, one per line and without spaces between the tokens. Each line yields
// one Event, so indices into the result follow the order of the trace.
std::vector<Event> read_trace(const fs::path& path) {
  std::vector<Event> events;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    Event event;
    // Without a brace find gives npos, which wraps to 0 here; a blank line therefore skips the
    // loop and becomes an Event with an empty ev.
    size_t i = line.find('{') + 1;
    while (i < line.size() && line[i] == '"') {
      const std::string key = json_string(line, i);
      ++i;  // ':'
      // The string is parsed even when its key is not kept, because that is what moves i to the
      // next field.
      if (line[i] == '"') {
        const std::string value = json_string(line, i);
        if (key == "ev") event.ev = value;
        if (key == "text") event.text = value;
      } else {
        // A number runs up to the next comma or closing brace. stoll throws when no digits are
        // found, so true or null would stop the test.
        const size_t end = line.find_first_of(",}", i);
        event.numbers[key] = std::stoll(line.substr(i, end - i));
        i = end;
      }
      if (line[i] == ',') ++i;
    }
    events.push_back(event);
  }
  return events;
}

struct ExecutableRun {
  // Stays -1 when the executable did not exit by itself, for instance when a signal ended it, and
  // so differs from every exit code.
  int status = -1;
  std::string text_screen;
  std::vector<Event> trace;
  fs::path dir;
};

// The runs' directories, removed when the tests end, however a test ends.
struct RunDirectories {
  std::vector<fs::path> dirs;
  ~RunDirectories() {
    std::error_code error;
    for (const fs::path& dir : dirs) fs::remove_all(dir, error);
  }
};

// Runs the command through the shell and collects exit status, standard output and trace. The
// options go in unquoted, so spaces separate arguments. Process id and serial number keep the
// directories of parallel and repeated runs apart.
ExecutableRun run_executable(const std::string& executable, const std::string& options) {
  ExecutableRun r;
  static int serial = 0;
  static RunDirectories made;
  r.dir = fs::temp_directory_path() /
          ("scrollshow_e2e_" + std::to_string(getpid()) + "_" + std::to_string(serial++));
  fs::create_directories(r.dir);
  // Noted before the run, so the directory is removed even if an assertion leaves the test early.
  // The list is static, so a caller can still read r.dir afterwards.
  made.dirs.push_back(r.dir);
  const std::string command = executable + " --headless --text-dump=plain --trace " +
                              (r.dir / "trace.jsonl").string() + " " + options + " > " +
                              (r.dir / "screen.txt").string();
  const int status = std::system(command.c_str());
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream screen(r.dir / "screen.txt");
  std::stringstream s;
  s << screen.rdbuf();
  r.text_screen = s.str();
  r.trace = read_trace(r.dir / "trace.jsonl");
  return r;
}

// The 25 lines of an end screen file as the plain text dump shows them.
std::string expected_screen(const std::string& content_dir,
                            const std::vector<std::pair<int, std::string>>& printed) {
  std::ifstream in(content_dir + "/end_screen.txt");
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  // Pads a short file with empty lines and cuts a long one, so that the rows indexed below exist
  // as long as they are 0 to 24.
  lines.resize(25);
  // Printed text replaces its whole row, counted from 0, and does not merge with what the file has
  // there.
  for (const auto& [row, text] : printed) lines[row] = text;
  std::string out;
  for (std::string& l : lines) {
    while (!l.empty() && l.back() == ' ') l.pop_back();
    out += l + "\n";
  }
  return out;
}

// Returns trace.size() when nothing matches. A search started from that value finds nothing
// either, so in a chain of searches a missing step carries through to the last index.
size_t index_of(const std::vector<Event>& trace, size_t from, int vector, int64_t ax) {
  for (size_t i = from; i < trace.size(); ++i) {
    if (trace[i].is_int(vector, ax)) return i;
  }
  return trace.size();
}

// Counts in the half-open range from..to: the event at from is included, the one at to is not.
int count(const std::vector<Event>& trace, size_t from, size_t to, int vector, int64_t ax) {
  int n = 0;
  for (size_t i = from; i < to && i < trace.size(); ++i) n += trace[i].is_int(vector, ax);
  return n;
}

int count_frames(const std::vector<Event>& trace, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from; i < to && i < trace.size(); ++i) n += trace[i].ev == "frame";
  return n;
}

// A displayed frame as RGB bytes, 320 x 200.
std::vector<uint8_t> read_frame(const fs::path& path) {
  // Any failure, a wrong size included, gives an empty vector, which the callers catch by
  // asserting 320 x 200 x 3 bytes.
  content_tools::PngPixels frame;
  std::string fault;
  if (!content_tools::read_png_pixels(path.string(), content_tools::PixelLayout::rgb, frame,
                                      fault) ||
      frame.width != 320 || frame.height != 200) {
    return {};
  }
  return frame.bytes;
}

std::unique_ptr<scrollshow::ShowImage> content(const char* dir) {
  const content_tools::LoadedContent loaded =
      content_tools::load_directory(scrollshow_tools::kShowFormat, dir);
  // The message is evaluated only when the expectation fails, so at(0) is not reached with an
  // empty list.
  EXPECT_TRUE(loaded.faults.empty()) << loaded.faults.at(0).message();
  const std::vector<uint8_t>& bytes = loaded.image_bytes;
  auto image = std::make_unique<scrollshow::ShowImage>();
  // ShowImage is packed to the stored layout, so the bytes can be copied over it whole. They must
  // not be longer than the struct.
  std::memcpy(static_cast<void*>(image.get()), bytes.data(), bytes.size());
  return image;
}

// Scales a 6-bit DAC component to 8 bits; the 31 rounds to nearest: 63 gives 255, and 32 gives
// 8191 / 63 = 130.
uint8_t to_8bit(uint8_t c) {
  return static_cast<uint8_t>((c * 255 + 31) / 63);
}

TEST(ShippedShow, RunsItsWholeSequenceAndLeavesTheEndScreen) {
  if (!SCROLLSHOW_SHIPPED) GTEST_SKIP() << "built from other content";
  const ExecutableRun r = run_executable(SCROLLSHOW_EXECUTABLE, "--keys 5000:esc");
  ASSERT_EQ(r.status, 0);
  const std::vector<Event>& t = r.trace;
  // Each search starts at the step before, so the indices also prove the order: graphics mode,
  // first key test, key taken, text mode, message, terminate.
  const size_t mode13 = index_of(t, 0, 0x10, 0x0013);
  const size_t first_key_test = index_of(t, mode13, 0x16, 0x0100);
  const size_t take_key = index_of(t, first_key_test, 0x16, 0x0000);
  const size_t mode03 = index_of(t, take_key, 0x10, 0x0003);
  const size_t print = index_of(t, mode03, 0x21, 0x0900);
  const size_t exit = index_of(t, print, 0x21, 0x4C00);
  // Checking the last index is enough, since any missing step would have made it t.size().
  ASSERT_LT(exit, t.size());
  // The text fade before graphics: one block read, 64 block writes.
  EXPECT_EQ(count(t, 0, mode13, 0x10, 0x1017), 1);
  EXPECT_EQ(count(t, 0, mode13, 0x10, 0x1012), 64);
  // The fade-in: 65 block writes before the first frame of the show.
  EXPECT_EQ(count(t, mode13, first_key_test, 0x10, 0x1012), 65);
  EXPECT_EQ(count(t, mode13, first_key_test, 0x10, 0x1017), 0);
  // One key test per frame of the show: a frame ends before each, the first one included.
  const int key_tests = count(t, first_key_test, take_key, 0x16, 0x0100);
  // The range opens on a key test, so the frame before that one lies outside it: n tests enclose n
  // - 1 frames.
  EXPECT_EQ(count_frames(t, first_key_test, take_key), key_tests - 1);
  // Trace times are compared in nanoseconds: 5000 ms is 5,000,000,000.
  EXPECT_GE(t[take_key]["t"], 5000000000);
  // The fade-out, then text mode, the end message and the end.
  EXPECT_EQ(count(t, take_key, mode03, 0x10, 0x1017), 1);
  EXPECT_EQ(count(t, take_key, mode03, 0x10, 0x1012), 64);
  std::string message;
  for (int i = 0; i < 23; ++i) message += "\n\r";
  EXPECT_EQ(t[print].text, message);
  EXPECT_EQ(t.back().ev, "exit");
  EXPECT_EQ(t.back()["code"], 0);
  // Only line feeds and carriage returns were printed, so the rows of the file are expected
  // unchanged.
  EXPECT_EQ(r.text_screen, expected_screen(SCROLLSHOW_SHIPPED_CONTENT_DIR, {}));
}

TEST(ShippedShow, AFrameOfTheShowIsThePictureWithAnEmptyStrip) {
  if (!SCROLLSHOW_SHIPPED) GTEST_SKIP() << "built from other content";
  const fs::path shot =
      fs::temp_directory_path() / ("scrollshow_frame_" + std::to_string(getpid()) + ".png");
  const ExecutableRun r =
      run_executable(SCROLLSHOW_EXECUTABLE, "--keys 5000:esc --screenshot 200:" + shot.string());
  ASSERT_EQ(r.status, 0);
  const std::vector<uint8_t> rgb = read_frame(shot);
  ASSERT_EQ(rgb.size(), 320u * 200 * 3);
  const auto show = content(SCROLLSHOW_SHIPPED_CONTENT_DIR);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // Rows 60 to 69 are the strip. It is drawn opaque, so while empty it shows colour 0 and not
      // the picture beneath.
      const uint8_t colour = y >= 60 && y < 70 ? 0 : show->picture.pixels[y * 320 + x];
      for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(rgb[(y * 320 + x) * 3 + c], to_8bit(show->picture.palette[3 * colour + c]))
            << x << "," << y;
      }
    }
  }
  fs::remove(shot);
}

TEST(ShippedShow, OnlyTheThreeKeysEndTheShow) {
  if (!SCROLLSHOW_SHIPPED) GTEST_SKIP() << "built from other content";
  // In each case only the last key may end the show; the earlier ones must be ignored. The main
  // block's minus and equals do not count, the keypad's minus and plus do.
  const struct {
    const char* keys;
    int64_t ends_after_ms;
  } cases[] = {
      {"500:enter,700:space,900:a,1100:up,1300:lshift,1500:kp-enter,1700:pause,2000:esc", 2000},
      {"300:f1,1000:kp-minus", 1000},
      {"300:minus,500:equals,1000:kp-plus", 1000},
  };
  for (const auto& c : cases) {
    const ExecutableRun r =
        run_executable(SCROLLSHOW_EXECUTABLE, std::string("--max-time 30s --keys ") + c.keys);
    ASSERT_EQ(r.status, 0) << c.keys;
    const size_t take_key = index_of(r.trace, 0, 0x16, 0x0000);
    ASSERT_LT(take_key, r.trace.size());
    // An earlier key that ended the show would fail this lower bound; the 50 ms above it leave
    // room for the next key test.
    EXPECT_GE(r.trace[take_key]["t"], c.ends_after_ms * 1000000) << c.keys;
    EXPECT_LT(r.trace[take_key]["t"], (c.ends_after_ms + 50) * 1000000) << c.keys;
  }
}

// The Line Compare values written, from 16-bit writes to the CRTC index port.
std::vector<int> line_compares(const std::vector<Event>& t, size_t from) {
  std::vector<int> values;
  int low = -1;
  for (size_t i = from; i < t.size(); ++i) {
    // Matches the writes of write_crtc, with the register index in the low byte and the value in
    // the high byte. The 8-bit index selections made before a read are passed over by their width.
    if (t[i].ev != "out" || t[i]["port"] != 0x3D4 || t[i]["width"] != 16) continue;
    const int64_t v = t[i]["value"];
    if ((v & 0xFF) == 0x18) low = static_cast<int>(v >> 8);
    if ((v & 0xFF) == 0x07 && low >= 0) {
      // Bit 4 of the overflow register is bit 8 of the split: 402 is 192h, sent as 92h and then
      // 10h, which shifted left by 4 gives 100h.
      values.push_back(low | static_cast<int>(((v >> 8) & 0x10) << 4));
      // Forgets the low byte, so an overflow write counts only after a new write to register 18h.
      low = -1;
    }
  }
  return values;
}

TEST(DemoShow, RunsEveryEffectAndCommandReproducibly) {
  if (!SCROLLSHOW_DEMO_SHIPPED) GTEST_SKIP() << "built from other content";
  const ExecutableRun r = run_executable(SCROLLSHOW_DEMO_EXECUTABLE, "--keys 40s:esc");
  ASSERT_EQ(r.status, 0);
  const std::vector<Event>& t = r.trace;
  const size_t mode13 = index_of(t, 0, 0x10, 0x0013);
  const size_t first_key_test = index_of(t, mode13, 0x16, 0x0100);
  const size_t take_key = index_of(t, first_key_test, 0x16, 0x0000);
  ASSERT_LT(take_key, t.size());
  // tile_reveal: the palette once, then a tile a frame.
  EXPECT_EQ(count(t, mode13, first_key_test, 0x10, 0x1012), 1);
  // One frame for each of the 160 tiles, with room for one more before the first key test.
  EXPECT_GE(count_frames(t, mode13, first_key_test), 160);
  EXPECT_LE(count_frames(t, mode13, first_key_test), 161);
  // slide_out with step 3: 3, 6, ..., 402, one a frame.
  std::vector<int> expected;
  // slide_out repeats while the position is at most 401, so after 399 it still sends 402 and then
  // stops: 134 values.
  for (int v = 3; v <= 402; v += 3) expected.push_back(v);
  EXPECT_EQ(line_compares(t, take_key), expected);
  // The script's palette commands reached the DAC: the copies to colours 184 and 200 (only
  // they name 200), and the restore of the lake's colours at 72.
  int sends_to_200 = 0;
  for (size_t i = first_key_test; i < take_key; ++i) {
    // A write to port 3C8h chooses the first DAC colour to be set, so the value 200 marks a send
    // that starts at that colour.
    sends_to_200 += t[i].ev == "out" && t[i]["port"] == 0x3C8 && t[i]["value"] == 200;
  }
  EXPECT_GE(sends_to_200, 1);
  EXPECT_EQ(r.text_screen,
            expected_screen(SCROLLSHOW_DEMO_CONTENT_DIR, {{13, "The demo is over."}}));

  // The same keys must give the same trace byte for byte, event times included. The first run's
  // directory has to exist until both files are read.
  const ExecutableRun again = run_executable(SCROLLSHOW_DEMO_EXECUTABLE, "--keys 40s:esc");
  std::ifstream a(r.dir / "trace.jsonl"), b(again.dir / "trace.jsonl");
  const std::string first((std::istreambuf_iterator<char>(a)), {});
  const std::string second((std::istreambuf_iterator<char>(b)), {});
  EXPECT_EQ(first, second);
  fs::remove_all(r.dir);
  fs::remove_all(again.dir);
}

TEST(DemoShow, TheStripShowsGlyphsInTheGlyphColours) {
  if (!SCROLLSHOW_DEMO_SHIPPED) GTEST_SKIP() << "built from other content";
  const fs::path shot =
      fs::temp_directory_path() / ("scrollshow_demo_" + std::to_string(getpid()) + ".png");
  const ExecutableRun r = run_executable(SCROLLSHOW_DEMO_EXECUTABLE,
                                         "--keys 10s:esc --screenshot 400:" + shot.string());
  ASSERT_EQ(r.status, 0);
  const std::vector<uint8_t> rgb = read_frame(shot);
  ASSERT_EQ(rgb.size(), 320u * 200 * 3);
  const auto show = content(SCROLLSHOW_DEMO_CONTENT_DIR);
  int glyph_pixels = 0, other = 0;
  for (int y = 182; y < 192; ++y) {
    for (int x = 0; x < 320; ++x) {
      const uint8_t* p = &rgb[(y * 320 + x) * 3];
      bool glyph = false;
      // The PNG holds RGB and no colour numbers, so a pixel counts as glyph when all three
      // components match one of these palette entries.
      for (int colour : {58, 60, 63, 69}) {
        glyph = glyph || (p[0] == to_8bit(show->picture.palette[3 * colour]) &&
                          p[1] == to_8bit(show->picture.palette[3 * colour + 1]) &&
                          p[2] == to_8bit(show->picture.palette[3 * colour + 2]));
      }
      const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
      glyph_pixels += glyph;
      // Counts what is neither glyph nor black background, such as picture pixels showing through
      // the strip.
      other += !glyph && !black;
    }
  }
  EXPECT_GT(glyph_pixels, 300);  // a row of text across the strip
  EXPECT_EQ(other, 0);           // and nothing of the picture under it
  fs::remove(shot);
  fs::remove_all(r.dir);
}

}  // namespace
