/*
 * Checks the trace reader, its time queries and the saved screen reader on small inputs whose
 * answers can be worked out by hand. The parsing tests write their input with write_temp, read it
 * back from disk and remove it. The tear tests need no file: they fill TraceFacts directly with
 * three retrace times and one kind of write, so colour writes and block writes are judged apart.
 */
#include "tools/dosbox/trace_facts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "tools/dosbox/saved_screen.h"

namespace dosbox_compare {
namespace {

// The unnamed stream is destroyed at the end of its statement, so the text is flushed and the file
// closed before the caller reads the path. A second call with the same name replaces the file.
std::string write_temp(const std::string& name, const std::string& text) {
  const std::string path = testing::TempDir() + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Mode 13h, then Start Address 7FFFh and a Line Compare of 259 (bit 8 in the Overflow
// register), a colour written to the DAC, a DAC block write, the DSP given a time constant
// (whose block length bytes include a 40h that is no command), and texts printed before and
// after mode 03h.
const char* kTrace =
    R"({"t":100,"ev":"int","vector":16,"ax":19,"bx":0,"cx":0,"dx":0}
{"t":1000,"ev":"frame","n":0}
{"t":1100,"ev":"out","port":980,"value":12,"width":8}
{"t":1101,"ev":"out","port":981,"value":127,"width":8}
{"t":1102,"ev":"out","port":980,"value":65293,"width":16}
{"t":1200,"ev":"out","port":980,"value":24,"width":8}
{"t":1201,"ev":"out","port":981,"value":3,"width":8}
{"t":1202,"ev":"out","port":980,"value":7,"width":8}
{"t":1203,"ev":"out","port":981,"value":31,"width":8}
{"t":1204,"ev":"out","port":980,"value":9,"width":8}
{"t":1205,"ev":"out","port":981,"value":1,"width":8}
{"t":1300,"ev":"out","port":968,"value":48,"width":8}
{"t":1301,"ev":"out","port":969,"value":5,"width":8}
{"t":1400,"ev":"video","address":640,"count":960,"end":1450}
{"t":1500,"ev":"int","vector":16,"ax":4114,"bx":0,"cx":256,"dx":0}
{"t":1600,"ev":"out","port":556,"value":72,"width":8}
{"t":1601,"ev":"out","port":556,"value":1,"width":8}
{"t":1602,"ev":"out","port":556,"value":64,"width":8}
{"t":1603,"ev":"out","port":556,"value":64,"width":8}
{"t":1604,"ev":"out","port":556,"value":103,"width":8}
{"t":2000,"ev":"frame","n":1}
{"t":3000,"ev":"frame","n":2}
{"t":3100,"ev":"int","vector":33,"ax":2304,"bx":0,"cx":0,"dx":0,"text":"gone"}
{"t":3500,"ev":"int","vector":16,"ax":3,"bx":0,"cx":0,"dx":0}
{"t":3600,"ev":"int","vector":33,"ax":2304,"bx":0,"cx":0,"dx":0,"text":"A\r\n\u00b3\"\\"}
{"t":3700,"ev":"int","vector":33,"ax":2304,"bx":0,"cx":0,"dx":0,"text":"z"}
)";

// One trace feeds both the parser and the queries, so the times in kTrace and the expected values
// below must change together.
TEST(TraceFacts, FramesModeSetsDacWritesCrtcAndSampleRate) {
  const std::string path = write_temp("dosbox_compare_trace_test.jsonl", kTrace);
  const TraceFacts facts = read_trace_facts(path);
  EXPECT_EQ(facts.frame_ns, (std::vector<int64_t>{1000, 2000, 3000}));
  EXPECT_EQ(facts.mode_set_ns, (std::vector<int64_t>{100, 3500}));
  EXPECT_EQ(facts.dac_block_write_ns, (std::vector<int64_t>{1500}));
  // Only the write to port 969 (3C9h) counts; the one to 968 just before it selects a colour and
  // changes none.
  EXPECT_EQ(facts.dac_write_ns, (std::vector<int64_t>{1301}));
  ASSERT_EQ(facts.video_writes.size(), 1u);
  EXPECT_EQ(facts.video_writes[0].t_ns, 1400);
  EXPECT_EQ(facts.video_writes[0].end_ns, 1450);
  // Bytes 640 to 1599 at 320 a row: 640 / 320 = 2 and 1599 / 320 = 4, the last row included.
  EXPECT_EQ(facts.video_writes[0].first_row, 2);
  EXPECT_EQ(facts.video_writes[0].last_row, 4);
  // Four writes to 3D5h and one 16-bit write to 3D4h: 65293 is FF0Dh, index 0Dh with data FFh.
  // Selecting an index alone records nothing.
  EXPECT_EQ(facts.crtc_writes.size(), 5u);
  // 72 (48h) takes two data bytes, 1 and 64, so that first 64 is data. The second 64 is the
  // command 40h, and 103 is its time constant.
  EXPECT_EQ(facts.sample_period_ns, (256 - 103) * 1000);
  // "gone" was printed before the mode set at 3500, which empties the text; the two later prints
  // are joined.
  EXPECT_EQ(facts.printed_since_mode_set, "A\r\n\xb3\"\\z");

  struct Case {
    int64_t t;
    uint16_t start_address, line_compare;
  };
  // Line Compare is put together from three registers. At 1201 the low byte becomes 03h, giving
  // 303h; at 1203 bit 4 of 1Fh keeps bit 8 set, so nothing changes; at 1205 bit 6 of 01h is clear,
  // so bit 9 falls and 103h (259) is left. A write at exactly the time asked for already counts,
  // and the mode set at 3500 brings back the defaults.
  for (const Case& c : std::vector<Case>{{1050, 0, 0x3FF},
                                         {1150, 0x7FFF, 0x3FF},
                                         {1201, 0x7FFF, 0x303},
                                         {1203, 0x7FFF, 0x303},
                                         {1300, 0x7FFF, 0x103},
                                         {3600, 0, 0x3FF}}) {
    const SplitState state = split_state_at(facts, c.t);
    EXPECT_EQ(state.start_address, c.start_address) << c.t;
    EXPECT_EQ(state.line_compare, c.line_compare) << c.t;
  }
  // A retrace at exactly the time asked for is not after it, so 1000 gives frame 1. Past the last
  // retrace the answer is the number of frames, 3, which is no valid index.
  EXPECT_EQ(frame_after(facts, 999), 0u);
  EXPECT_EQ(frame_after(facts, 1000), 1u);
  EXPECT_EQ(frame_after(facts, 3500), 3u);
  std::remove(path.c_str());
}

// The first frame must be number 0; here it is 1 while no frame has been stored yet.
TEST(TraceFacts, FramesOutOfOrderAreAnError) {
  const std::string path =
      write_temp("dosbox_compare_trace_order.jsonl", "{\"t\":1,\"ev\":\"frame\",\"n\":1}\n");
  EXPECT_THROW(read_trace_facts(path), std::runtime_error);
  std::remove(path.c_str());
}

// The five bytes after the 4,000 of text memory are, in this order, mode, cursor column, cursor
// row, cursor end line and cursor start line. They all differ, so a swapped pair would show.
TEST(SavedScreen, TextMemoryThenModeAndCursor) {
  std::string bytes(4000, '\0');
  bytes[0] = 'A';
  bytes[1] = 0x1F;
  bytes += std::string{'\x03', '\x05', '\x17', '\x0E', '\x0D'};
  const std::string path = write_temp("dosbox_compare_screen.bin", bytes);
  const SavedScreen saved = read_saved_screen(path);
  EXPECT_EQ(saved.screen.cells[0], 'A');
  EXPECT_EQ(saved.screen.cells[1], 0x1F);
  EXPECT_EQ(saved.mode, 3);
  EXPECT_EQ(saved.cursor_column, 5);
  EXPECT_EQ(saved.cursor_row, 23);
  EXPECT_EQ(saved.cursor_end, 14);
  EXPECT_EQ(saved.cursor_start, 13);

  // Same name, so path now leads to a file without the five trailing bytes: it must be refused,
  // not read with defaults.
  write_temp("dosbox_compare_screen.bin", bytes.substr(0, 4000));
  EXPECT_THROW(read_saved_screen(path), std::runtime_error);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace dosbox_compare

namespace dosbox_compare {
namespace {

// Frames of 449,000 ns: 1,000 ns a line, frame n drawn from 37 lines after the retrace that
// ends frame n - 1. Colour writes in the blank tear nothing; the last one in the drawn lines
// names the tear.
TEST(TearLine, TheLastColourWriteWhileTheFrameIsDrawn) {
  // For frame 1 the line is the time / 1,000 less 37, rounded down: 42,500 gives 5, 436,999 gives
  // 399, and 437,500 gives 400, one past the last drawn line.
  struct Case {
    const char* name;
    std::vector<int64_t> writes;
    size_t frame;
    int line;
  };
  const std::vector<Case> cases = {
      {"in the blank before the frame", {1000, 30000}, 1, -1},
      {"in lines 0 and 5", {37000, 42500}, 1, 5},
      {"after the last drawn line", {437500}, 1, -1},
      {"in the frame before", {40000}, 2, -1},
      {"in line 399", {436999}, 1, 399},
      {"frame 0 has no retrace before it", {100}, 0, -1},
  };
  for (const Case& c : cases) {
    TraceFacts facts;
    // Frame 1 runs from the first of these times to the second, frame 2 from the second to the
    // third.
    facts.frame_ns = {0, 449000, 898000};
    facts.dac_write_ns = c.writes;
    EXPECT_EQ(tear_line(facts, c.frame), c.line) << c.name;
  }
}

// The same frames; a block operation into graphics memory from begin to end, reaching mode 13h
// rows first to last (scan lines 2 * first to 2 * last + 1).
TEST(TearLine, AVideoMemoryWriteThatTheBeamOvertakes) {
  struct Case {
    const char* name;
    TraceFacts::VideoWrite write;
    size_t frame;
    int line;
  };
  const std::vector<Case> cases = {
      {"a tile erase in the blank before the frame", {1000, 30000, 10, 19}, 1, -1},
      {"a 32-row strip copy ending in line 60", {37000, 97000, 0, 31}, 1, 60},
      {"a tile erase done before the beam reaches it", {40000, 100000, 100, 119}, 1, -1},
      {"a tile erase that the beam reaches before its end", {37000, 107000, 20, 39}, 1, 70},
      {"the beam past all its rows before its end", {37000, 137000, 0, 9}, 1, 19},
      {"begun in the blank, ended in line 20", {20000, 57000, 0, 31}, 1, 20},
      {"after the last drawn line", {440000, 445000, 0, 199}, 1, -1},
      {"in the frame before", {40000, 50000, 0, 10}, 2, -1},
  };
  for (const Case& c : cases) {
    TraceFacts facts;
    facts.frame_ns = {0, 449000, 898000};
    facts.video_writes = {c.write};
    EXPECT_EQ(tear_line(facts, c.frame), c.line) << c.name;
  }
}

}  // namespace
}  // namespace dosbox_compare
