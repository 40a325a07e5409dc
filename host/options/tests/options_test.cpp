/*
 * Drives the option parser with whole command lines and checks the resulting Options or the error
 * text. Tables of cases feed parse_options, either through parse() or with an argv built in the
 * loop, and the values checked also pin down the handlers behind the option table. Single faults
 * are expected from parse_options itself, whereas clashes between options parse without error and
 * are expected from conflicting_options. The remaining tests cover times, defaults, the run's
 * bound and the usage.
 */
#include "host/options/options.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

namespace host {
namespace {

ParsedOptions parse(std::initializer_list<const char*> arguments) {
  // parse_options starts at index 1, so a program name has to fill the first place.
  std::vector<const char*> argv{"show"};
  argv.insert(argv.end(), arguments);
  return parse_options(static_cast<int>(argv.size()), argv.data());
}

TEST(ParseTime, MillisecondsSecondsAndFractions) {
  struct Case {
    const char* text;
    std::optional<int64_t> time_ns;
  };
  // In "0.25" the digits add 200'000 and 50'000 ns; in "2.000000001s" the ninth digit is worth 1
  // ns. "5ms" loses its s as a suffix and fails on "5m". The 20-digit number does not fit in
  // uint64_t, so it fails before the range limit is looked at.
  const Case cases[] = {
      {"0", 0},
      {"250", 250'000'000},
      {"20s", 20'000'000'000},
      {"1.5s", 1'500'000'000},
      {"0.25", 250'000},
      {"2.000000001s", 2'000'000'001},
      {"", std::nullopt},
      {"s", std::nullopt},
      {"1.", std::nullopt},
      {"-5", std::nullopt},
      {"5ms", std::nullopt},
      {"1.2.3", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_time_ns(c.text), c.time_ns) << c.text;
}

// Some of these values come from the emulator's own types, such as the Sound Blaster at port 0x220
// with IRQ 7, so a change of defaults there shows up here.
TEST(ParseOptions, DefaultsWithoutArguments) {
  const ParsedOptions parsed = parse({});
  ASSERT_TRUE(parsed.ok);
  EXPECT_FALSE(parsed.options.headless);
  EXPECT_EQ(parsed.options.max_time_ns, kDefaultMaxTimeNs);
  EXPECT_EQ(parsed.options.trace_mask, emulator::kTraceDefault);
  EXPECT_EQ(parsed.options.text_dump, TextDumpMode::automatic);
  EXPECT_TRUE(parsed.options.sound_blaster.present);
  EXPECT_EQ(parsed.options.sound_blaster.base_port, 0x220);
  EXPECT_EQ(parsed.options.sound_blaster.irq, 7);
  EXPECT_FALSE(parsed.options.load_segment.has_value());
}

TEST(ParseOptions, OnlyAHeadlessRunHasABoundByDefault) {
  struct Case {
    const char* name;
    ParsedOptions parsed;
    int64_t limit_ns;
  };
  // The window case expects kNever although its max_time_ns holds the default; giving --max-time
  // makes the bound count in a window too.
  const Case cases[] = {
      {"headless", parse({"--headless"}), kDefaultMaxTimeNs},
      {"window", parse({}), emulator::kNever},
      {"window with a bound", parse({"--max-time", "30s"}), 30'000'000'000},
      {"headless with a bound", parse({"--headless", "--max-time", "2s"}), 2'000'000'000},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.parsed.ok) << c.name;
    EXPECT_EQ(time_limit_ns(c.parsed.options), c.limit_ns) << c.name;
  }
}

TEST(ParseOptions, GoodCommandLines) {
  using emulator::trace_bit;
  using emulator::TraceKind;
  struct Case {
    std::vector<const char*> arguments;
    std::function<void(const Options&)> check;
  };
  // Each check reads just the fields its command line is about. Both ways of passing a value
  // occur, "--max-time 30s" and "--max-time=1500". An empty --keys value is accepted as no keys,
  // while a trailing comma in a list is a fault in the table of bad command lines.
  const Case cases[] = {
      {{"--headless", "--max-time", "30s"},
       [](const Options& o) {
         EXPECT_TRUE(o.headless);
         EXPECT_EQ(o.max_time_ns, 30'000'000'000);
       }},
      {{"--max-time=1500"}, [](const Options& o) { EXPECT_EQ(o.max_time_ns, 1'500'000'000); }},
      {{"--screenshot", "3:a.png", "--screenshot=140:dir/b.png"},
       [](const Options& o) {
         // Guards the indexing below. In a lambda a failed ASSERT leaves only the lambda, so the
         // loop goes on with the next case.
         ASSERT_EQ(o.screenshots.size(), 2u);
         EXPECT_EQ(o.screenshots[0].frame, 3u);
         EXPECT_EQ(o.screenshots[0].file, "a.png");
         EXPECT_EQ(o.screenshots[1].frame, 140u);
         EXPECT_EQ(o.screenshots[1].file, "dir/b.png");
       }},
      {{"--record", "frames", "--scanlines", "--trace", "t.jsonl", "--wav", "s.wav"},
       [](const Options& o) {
         EXPECT_EQ(o.record_dir, "frames");
         EXPECT_TRUE(o.scanlines);
         EXPECT_EQ(o.trace_file, "t.jsonl");
         EXPECT_EQ(o.wav_file, "s.wav");
       }},
      {{"--trace-events", "all"},
       [](const Options& o) { EXPECT_EQ(o.trace_mask, emulator::kTraceAll); }},
      {{"--trace-events", "int,frame,exit"},
       [](const Options& o) {
         // Exact equality: the named kinds replace the default mask and are not added to it.
         EXPECT_EQ(o.trace_mask, trace_bit(TraceKind::soft_int) | trace_bit(TraceKind::frame) |
                                     trace_bit(TraceKind::exit));
       }},
      {{"--trace-events", "in"},
       [](const Options& o) { EXPECT_EQ(o.trace_mask, trace_bit(TraceKind::port_in)); }},
      {{"--trace-ports", "986,0x3C8,3C9h"},
       [](const Options& o) {
         // A bare number is decimal, so 986 is port 0x3DA; hexadecimal needs the 0x prefix or the
         // h suffix. That is why a bare "3DA" is refused further down.
         EXPECT_EQ(o.trace_ports, (std::vector<uint16_t>{986, 0x3C8, 0x3C9}));
       }},
      {{"--text-dump=plain"},
       [](const Options& o) { EXPECT_EQ(o.text_dump, TextDumpMode::plain); }},
      {{"--text-dump", "none"},
       [](const Options& o) { EXPECT_EQ(o.text_dump, TextDumpMode::none); }},
      {{"--timing", "port_read_ns=500,mode13h_dot_clock_hz=28322000"},
       [](const Options& o) {
         EXPECT_EQ(o.timing.port_read_ns, 500);
         EXPECT_EQ(o.timing.mode13h_dot_clock_hz, 28'322'000);
         // A figure that is not named keeps its default, so --timing changes single figures rather
         // than the whole model.
         EXPECT_EQ(o.timing.port_write_ns, emulator::TimingModel{}.port_write_ns);
       }},
      {{"--sb", "240,5"},
       [](const Options& o) {
         EXPECT_TRUE(o.sound_blaster.present);
         // Here the bare number is hexadecimal, unlike in --trace-ports: "240" means 0x240.
         EXPECT_EQ(o.sound_blaster.base_port, 0x240);
         EXPECT_EQ(o.sound_blaster.irq, 5);
       }},
      {{"--sb", "none"}, [](const Options& o) { EXPECT_FALSE(o.sound_blaster.present); }},
      {{"--sb-fault", "no-irq"},
       [](const Options& o) {
         EXPECT_EQ(o.sound_blaster.fault, emulator::SoundBlasterFault::no_interrupt);
       }},
      {{"--sb-fault", "busy"},
       [](const Options& o) {
         EXPECT_EQ(o.sound_blaster.fault, emulator::SoundBlasterFault::busy_stuck);
       }},
      {{"--sb-fault", "no-reset"},
       [](const Options& o) {
         EXPECT_EQ(o.sound_blaster.fault, emulator::SoundBlasterFault::no_reset_answer);
       }},
      {{"--load-segment", "1F00"}, [](const Options& o) { EXPECT_EQ(o.load_segment, 0x1F00); }},
      {{"--load-segment", "0x2000"}, [](const Options& o) { EXPECT_EQ(o.load_segment, 0x2000); }},
      {{"--scale", "2", "--fullscreen", "--close-at-end"},
       [](const Options& o) {
         EXPECT_EQ(o.window.scale, 2);
         EXPECT_TRUE(o.window.fullscreen);
         EXPECT_TRUE(o.window.close_at_end);
       }},
      {{"--content", "my-show", "--watch"},
       [](const Options& o) {
         EXPECT_EQ(o.content_dir, "my-show");
         EXPECT_TRUE(o.watch);
       }},
      {{"--help"}, [](const Options& o) { EXPECT_TRUE(o.help); }},
      {{"--keys", ""}, [](const Options& o) { EXPECT_TRUE(o.keys.empty()); }},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"show"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const ParsedOptions parsed = parse_options(static_cast<int>(argv.size()), argv.data());
    // Adds the first argument to failures reported inside check, which does not know its command
    // line.
    SCOPED_TRACE(c.arguments.front());
    ASSERT_TRUE(parsed.ok) << parsed.error;
    c.check(parsed.options);
  }
}

TEST(ParseOptions, KeysGivePressesAndReleasesInOrder) {
  // The list mixes both forms of entry: a plain MS:KEY, which makes two events, and the down and
  // up forms, which make one each. Four entries thus give six events.
  const ParsedOptions parsed =
      parse({"--keys", "0:y,1.5s:kp-minus,2000:down:lshift,2100:up:lshift"});
  ASSERT_TRUE(parsed.ok) << parsed.error;
  struct Expected {
    int64_t at_ns;
    uint8_t make;
    bool extended;
    KeyAction action;
  };
  // Releases of plain entries follow their press by kKeyHoldNs: 1.5s is pressed at 1'500'000'000
  // and released at 1'550'000'000. The shift key is held for the 100 ms between its own two
  // entries.
  const Expected expected[] = {
      {0, 0x15, false, KeyAction::press},
      {50'000'000, 0x15, false, KeyAction::release},
      {1'500'000'000, 0x4A, false, KeyAction::press},
      {1'550'000'000, 0x4A, false, KeyAction::release},
      {2'000'000'000, 0x2A, false, KeyAction::press},
      {2'100'000'000, 0x2A, false, KeyAction::release},
  };
  // Must stop the test on a mismatch, as the loop indexes keys by the expected count.
  ASSERT_EQ(parsed.options.keys.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const ScheduledKey& key = parsed.options.keys[i];
    EXPECT_EQ(key.at_ns, expected[i].at_ns) << i;
    EXPECT_EQ(key.key.make, expected[i].make) << i;
    EXPECT_EQ(key.key.extended, expected[i].extended) << i;
    EXPECT_EQ(key.action, expected[i].action) << i;
  }
}

TEST(ParseOptions, BadCommandLinesNameTheFault) {
  struct Case {
    std::vector<const char*> arguments;
    const char* message;  // a part of the one-line error
  };
  // Several values are well formed but out of bounds: "0" is a time, yet the bound must be above
  // 0; 9223372036854775807 fits in int64_t, yet the figure ends at 100000; segment "10" is read as
  // 0x10, below 60. "-1:a.png" shows that a value may begin with a dash and still reach its
  // handler. The empty --trace value counts as given, so the message is about the file name and
  // not about a missing value.
  const Case cases[] = {
      {{"--bogus"}, "--bogus: unknown option"},
      {{"scrollshow.dat"}, "unexpected argument"},
      {{"--max-time"}, "--max-time: needs a value"},
      {{"--max-time", "soon"}, "--max-time: \"soon\""},
      {{"--max-time", "1ms"},
       "--max-time: \"1ms\" is not a time (milliseconds as 1500, or seconds as 20s)"},
      {{"--max-time", "0"}, "above 0"},
      {{"--headless=yes"}, "--headless: takes no value"},
      {{"--keys", "0:nosuchkey"}, "unknown key name \"nosuchkey\""},
      {{"--keys", "space"}, "\"space\" is not MS:KEY"},
      {{"--keys", "x:space"}, "\"x\" in \"x:space\" is not a time"},
      {{"--keys", "0:space,"}, "\"\" is not MS:KEY"},
      {{"--keys", "0:press:space"}, "neither down nor up"},
      {{"--keys", "0:1:2:3"}, "is not MS:KEY"},
      {{"--screenshot", "a.png"}, "is not FRAME:FILE.png"},
      {{"--screenshot", "5:"}, "is not FRAME:FILE.png"},
      {{"--screenshot", "-1:a.png"}, "is not FRAME:FILE.png"},
      {{"--trace-events", "out,ports"}, "unknown event kind \"ports\""},
      {{"--trace-ports", "3DA"}, "\"3DA\" is not a port"},
      {{"--trace-ports", "70000"}, "\"70000\" is not a port"},
      {{"--text-dump=colour"}, "is not ansi, plain or none"},
      {{"--timing", "port_read_ns"}, "is not NAME=VALUE"},
      {{"--timing", "warp_ns=1"}, "unknown figure \"warp_ns\""},
      {{"--timing", "port_read_ns=fast"}, "is not a whole number"},
      {{"--timing", "port_read_ns=-1"}, "out of range"},
      {{"--timing", "mode13h_dot_clock_hz=0"}, "out of range"},
      {{"--timing", "port_read_ns=9223372036854775807"},
       "--timing: \"port_read_ns=9223372036854775807\" is out of range: port_read_ns is 0 to "
       "100000"},
      {{"--timing", "port_read_ns=100000000000000"}, "port_read_ns is 0 to 100000"},
      {{"--sb", "220"}, "is not PORT,IRQ"},
      {{"--sb", "225,7"}, "is not one of 210"},
      {{"--sb", "280,7"}, "is not one of 210"},
      {{"--sb", "220,4"}, "is not 3, 5 or 7"},
      {{"--sb-fault", "dead"}, "is not none, no-reset, busy or no-irq"},
      {{"--load-segment", "A000"}, "from 60 to 9FFF"},
      {{"--load-segment", "10"}, "from 60 to 9FFF"},
      {{"--load-segment", "zz"}, "from 60 to 9FFF"},
      {{"--scale", "0"}, "is not 1 to 16"},
      {{"--trace", ""}, "needs a file name"},
      {{"--content", ""}, "needs a file name"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"show"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const ParsedOptions parsed = parse_options(static_cast<int>(argv.size()), argv.data());
    EXPECT_FALSE(parsed.ok) << c.arguments.front();
    // Looks for a part of the message, so most rows leave the rest of the wording free to change.
    EXPECT_NE(parsed.error.find(c.message), std::string::npos)
        << c.arguments.front() << ": got \"" << parsed.error << "\"";
    // The error is promised as one line, so a handler's fault must not contain a line break.
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
  }
}

// Each line here parses, because a row's handler sees only its own option; the clash appears once
// conflicting_options sees them together. The order of the arguments does not matter: --watch
// stands before and after the option it clashes with.
TEST(ParseOptions, WatchNeedsAContentDirectoryAndTheWindow) {
  const struct {
    ParsedOptions parsed;
    const char* conflict;
  } cases[] = {
      {parse({"--content", "x", "--watch"}), ""},
      {parse({"--watch"}), "--watch: needs --content DIR, the directory to watch"},
      {parse({"--headless", "--watch", "--content", "x"}),
       "--watch: starts the show again in its window, so not with --headless"},
      {parse({"--watch", "--content", "x", "--export-dos", "X.EXE"}),
       "--watch: starts the show again in its window, so not with --export-dos"},
      {parse({"--export-web", "site", "--watch", "--content", "x"}),
       "--watch: starts the show again in its window, so not with --export-web"},
      {parse({"--export-html", "show.html", "--watch", "--content", "x"}),
       "--watch: starts the show again in its window, so not with --export-html"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.parsed.ok) << c.parsed.error;
    // Compares the whole text, and "" stands for options that go together.
    EXPECT_EQ(conflicting_options(c.parsed.options), c.conflict);
  }
}

TEST(Usage, ListsEveryOption) {
  const std::string usage = usage_text("zoomshow");
  // The names are written out instead of read from the option table, so a row lost from the table
  // fails here. "--trace " and "--sb " end in a space, since otherwise --trace-events and
  // --sb-fault would satisfy the search.
  for (const char* option :
       {"--headless", "--max-time", "--keys", "--screenshot", "--record", "--scanlines", "--trace ",
        "--trace-events", "--trace-ports", "--text-dump", "--timing", "--sb ", "--sb-fault",
        "--load-segment", "--wav", "--scale", "--fullscreen", "--close-at-end", "--content",
        "--watch", "--help"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  // The program name comes from the caller, so one usage text serves differently named shows.
  EXPECT_NE(usage.find("usage: zoomshow"), std::string::npos);
}

}  // namespace
}  // namespace host
