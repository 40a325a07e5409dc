/*
 * Checks trace lines byte for byte, then the file that TraceWriter makes of them. The line tests
 * build an event with event_of, set the fields its kind prints and compare the text of
 * append_trace_line. The long file test builds its expected text with that same function, so it
 * checks order and the joins between blocks, not the format. The last two tests cover a file that
 * cannot be created and a device that refuses the data.
 */
#include "host/outputs/trace_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace host {
namespace {

using emulator::TraceEvent;
using emulator::TraceKind;

TraceEvent event_of(TraceKind kind, int64_t t_ns) {
  TraceEvent event;
  event.kind = kind;
  event.t_ns = t_ns;
  return event;
}

std::string line_of(const TraceEvent& event) {
  std::string line;
  append_trace_line(line, event);
  return line;
}

TEST(TraceLine, EveryKind) {
  TraceEvent out = event_of(TraceKind::port_out, 1234);
  out.port = 0x3C9;
  // The width is left at the event's default, which the expected line shows as 8.
  out.value = 63;
  TraceEvent out16 = event_of(TraceKind::port_out, 5);
  out16.port = 0x3D4;
  out16.value = 0x7F0C;
  out16.width = 16;
  TraceEvent in = event_of(TraceKind::port_in, 99);
  in.port = 0x3DA;
  in.value = 9;
  TraceEvent soft = event_of(TraceKind::soft_int, 4'000'000'000'123);
  soft.vector = 0x10;
  soft.ax = 0x13;
  soft.bx = 1;
  soft.cx = 65535;
  soft.dx = 2;
  TraceEvent irq = event_of(TraceKind::irq, 7);
  irq.line = 1;
  TraceEvent frame = event_of(TraceKind::frame, 14'268'000);
  frame.frame = 0;
  TraceEvent key = event_of(TraceKind::key, 0);
  key.scan = 0x81;
  TraceEvent exit = event_of(TraceKind::exit, 42);
  exit.exit_code = 7;
  TraceEvent video = event_of(TraceKind::video_write, 100);
  video.address = 0xF8BF;
  video.count = 1600;
  video.end_ns = 250;
  struct Case {
    TraceEvent event;
    const char* line;
  };
  // Values set in hex come out in decimal: 0x7F0C gives 32524. The newline is left out here and
  // added in the comparison.
  const Case cases[] = {
      {out, R"({"t":1234,"ev":"out","port":969,"value":63,"width":8})"},
      {out16, R"({"t":5,"ev":"out","port":980,"value":32524,"width":16})"},
      {in, R"({"t":99,"ev":"in","port":986,"value":9})"},
      {soft, R"({"t":4000000000123,"ev":"int","vector":16,"ax":19,"bx":1,"cx":65535,"dx":2})"},
      {irq, R"({"t":7,"ev":"irq","line":1})"},
      {frame, R"({"t":14268000,"ev":"frame","n":0})"},
      {key, R"({"t":0,"ev":"key","scan":129})"},
      {exit, R"({"t":42,"ev":"exit","code":7})"},
      {video, R"({"t":100,"ev":"video","address":63679,"count":1600,"end":250})"},
  };
  for (const Case& c : cases) EXPECT_EQ(line_of(c.event), std::string(c.line) + "\n");
}

TEST(TraceLine, PrintedTextEscapesEachByteAsTheCharacterOfTheSameCode) {
  struct Case {
    std::string bytes;
    const char* json;
  };
  // The text that begins with a zero byte is given its length, 5, since the literal alone would
  // end at that byte. The empty text still gives a text field, because has_text decides that and
  // not the length.
  const Case cases[] = {
      {"Hello, world!", R"("Hello, world!")"},
      {"\xB3\xC4\xDA", R"("\u00b3\u00c4\u00da")"},
      {"say \"hi\" \\o/", R"("say \"hi\" \\o/")"},
      {"a\r\nb\tc\bd\fe", R"("a\r\nb\tc\bd\fe")"},
      {std::string("\x00\x01\x1F\x7F\xFF", 5), R"("\u0000\u0001\u001f\u007f\u00ff")"},
      {"", R"("")"},
  };
  for (const Case& c : cases) {
    TraceEvent print = event_of(TraceKind::soft_int, 10);
    print.vector = 0x21;
    print.ax = 0x0900;
    print.dx = 0x40;
    print.text = c.bytes;
    print.has_text = true;
    EXPECT_EQ(
        line_of(print),
        std::string(R"({"t":10,"ev":"int","vector":33,"ax":2304,"bx":0,"cx":0,"dx":64,"text":)") +
            c.json + "}\n")
        << c.json;
  }
}

TEST(TraceWriter, FileHoldsEveryLineInOrderPastTheBuffer) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("trace_writer_test_" + std::to_string(getpid()));
  std::string expected;
  {
    TraceWriter writer;
    ASSERT_TRUE(writer.open(path.string()));
    // A line takes just under 60 bytes, so the events make over 2 MB and the writer flushes
    // several times before close.
    for (int i = 0; i < 40'000; ++i) {
      TraceEvent event = event_of(TraceKind::port_out, i * 750);
      event.port = 0x3C9;
      event.value = static_cast<uint16_t>(i & 63);
      writer.write(event);
      append_trace_line(expected, event);
    }
    EXPECT_TRUE(writer.close());
  }
  std::ifstream file(path, std::ios::binary);
  std::stringstream contents;
  contents << file.rdbuf();
  std::filesystem::remove(path);
  EXPECT_GT(expected.size(), size_t{1} << 20);
  // Compared as a bool, so a mismatch does not print megabytes of text.
  EXPECT_TRUE(contents.str() == expected);
}

TEST(TraceWriter, UnwritablePathFailsToOpen) {
  TraceWriter writer;
  EXPECT_FALSE(writer.open("/nonexistent-directory/trace.jsonl"));
  // No file is open, yet close returns false because the failed open is remembered.
  EXPECT_FALSE(writer.close());
  EXPECT_EQ(writer.error(),
            "cannot create /nonexistent-directory/trace.jsonl: No such file or directory");
}

TEST(TraceWriter, FullDiskIsToldWithTheSystemsReason) {
  TraceWriter writer;
  ASSERT_TRUE(writer.open("/dev/full"));
  // One short line stays in the buffer, so the device first refuses it when close flushes.
  writer.write(event_of(TraceKind::frame, 1));
  EXPECT_FALSE(writer.close());
  EXPECT_EQ(writer.error(), "cannot write /dev/full: No space left on device");
}

}  // namespace
}  // namespace host
