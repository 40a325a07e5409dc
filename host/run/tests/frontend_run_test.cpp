// End-to-end runs of small test programs through the show executables' front-end.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/content/formats/png_pixels.h"
#include "host/outputs/tests/first_core.h"

namespace {

namespace fs = std::filesystem;

// What one run left behind. Either status or signal tells how it ended: a run that exits keeps
// signal at 0, a killed one keeps status at -1, and a run whose shell could not be started keeps
// both defaults. When run() is given limits, err stays empty and out holds both streams.
struct RunOutput {
  int status = -1;  // the exit status, or -1 when a signal ended the process
  int signal = 0;   // the signal that ended it
  std::string out;
  std::string err;
};

// Binary mode keeps the bytes as they are on the disk, so sizes and byte comparisons hold. A file
// that cannot be opened gives an empty string and no test failure, so a caller checks the size or
// emptiness before it indexes the result.
std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Builds the value from the highest byte down: the bytes 10 27 00 00 (hex) give 0x2710, or 10,000.
// The cast to uint8_t keeps a char of 0x80 or more from spreading its sign over the other bytes.
// There is no bounds check, so the callers assert the 44 bytes of a WAV header first.
uint32_t le32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// The search goes on one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t count_of(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A newline ends a line rather than starting another: "a\n\nb\n" gives "a", "" and "b". Blank
// lines inside the text are kept, which the count of screen rows relies on.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Gives each test a new directory, named by process and test so that test processes running side
// by side do not meet in it. run() starts a show executable through the shell and collects what it
// printed and how it ended; mount_disk() puts a small disk below the directory for the tests of
// full disks.
class FrontendRun : public ::testing::Test {
 protected:
  FrontendRun() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("frontend_run_" + std::to_string(getpid()) + "_" + test->name());
    // An earlier process with the same number may have left files here, and several tests count or
    // list what the directory holds.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  // The disk goes first, because a directory cannot be removed while something is mounted on it.
  // This also runs after a failed ASSERT or a skip, so the tests need no cleanup of their own.
  ~FrontendRun() override {
    unmount_disk();
    fs::remove_all(dir);
  }

  // A small disk of its own at dir/disk, empty: empty, or why it cannot be had (mounting needs
  // root, as in CI).
  std::string mount_disk(const std::string& size) {
    // A second mount on the same path would only cover the first. Taking the old one away first
    // gives each call an empty disk and leaves one mount to undo.
    unmount_disk();
    fs::create_directories(disk());
    // The size takes the suffixes of tmpfs, as in "300k" or "1m". On failure the text returned is
    // the reason, which the tests pass on as their reason to skip.
    if (::mount("tmpfs", disk().c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
      return std::string("cannot mount a small tmpfs: ") + std::strerror(errno);
    }
    mounted_ = true;
    return {};
  }
  // Every mount on the path, should one have been left on another.
  void unmount_disk() {
    // Without a mount of this fixture there is nothing to undo, and a run of the tests without
    // root makes no call that it may not make.
    if (!mounted_) return;
    // Each call takes away the topmost mount, and the call after the last one fails, which ends
    // the loop. MNT_DETACH takes the disk off the path even while a file on it is still open.
    while (::umount2(disk().c_str(), MNT_DETACH) == 0) {
    }
    mounted_ = false;
  }
  fs::path disk() const { return dir / "disk"; }

  // The shell runs the executable itself (exec), so that a signal's end reaches the test.
  // Shell commands in limits (as ulimit) apply to the run; its stderr then goes to out, since a
  // file size limit would hold it back from a file.
  RunOutput run(const char* executable, const std::vector<std::string>& arguments,
                const std::string& limits = "") {
    // Each argument stands in single quotes, so spaces and the like reach the program unchanged,
    // but an argument must not contain a single quote itself. The limits are left unquoted before
    // exec, since they are shell commands: "ulimit -f 0;" acts on the shell, and the program that
    // replaces it inherits that.
    std::string command = limits + " exec '" + executable + "'";
    for (const std::string& argument : arguments) command += " '" + argument + "'";
    const fs::path err_path = dir / "stderr.txt";
    command += limits.empty() ? " 2>'" + err_path.string() + "'" : " 2>&1";
    RunOutput result;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
      ADD_FAILURE() << "cannot run " << command;
      return result;
    }
    char buffer[4096];
    // Reads to the end of the pipe before waiting for the process: a program that prints more than
    // the pipe holds would otherwise block and never end.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      result.out.append(buffer, n);
    // Waits for the end of the process, so the file with its stderr is complete when it is read
    // below.
    const int wait_status = pclose(pipe);
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    result.signal = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
    if (limits.empty()) result.err = read_file(err_path);
    return result;
  }

  // Only makes the path below the test's directory; nothing is created.
  std::string file(const char* name) const { return (dir / name).string(); }

  fs::path dir;
  bool mounted_ = false;
};

struct Rgb {
  int red, green, blue;
  bool operator==(const Rgb&) const = default;
};

// Decoded pixels, three bytes each, row after row from the top without padding. In a picture 320
// wide, at(5, 2) starts at byte (2 x 320 + 5) x 3 = 1935. at() checks no bounds, so the tests that
// use it assert the width and height first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  Rgb at(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

// A file that cannot be read fails the test but does not stop it, since ADD_FAILURE is not fatal.
// The picture returned is then whatever the reader left, so two unreadable files cannot pass as
// equal unnoticed.
Picture read_png(const std::string& path) {
  content_tools::PngPixels rgb;
  std::string fault;
  if (!content_tools::read_png_pixels(path, content_tools::PixelLayout::rgb, rgb, fault)) {
    ADD_FAILURE() << path << ": " << fault;
  }
  return {rgb.width, rgb.height, rgb.bytes};
}

TEST_F(FrontendRun, ProgramsExitCodeTextDumpAndTraceOfThePrintedText) {
  const RunOutput r =
      run(PRINT_AND_EXIT, {"--headless", "--text-dump=plain", "--trace", file("t.jsonl")});
  EXPECT_EQ(r.status, 7) << r.err;
  const std::vector<std::string> screen = lines_of(r.out);
  // The dump gives the whole text screen, 25 rows, blank ones included. As an ASSERT this stops
  // the test before it looks for the text in a dump of the wrong shape.
  ASSERT_EQ(screen.size(), 25u) << r.out;
  bool printed = false;
  for (const std::string& line : screen) {
    EXPECT_TRUE(line.empty() || line.back() != ' ') << "trailing blank in \"" << line << "\"";
    printed = printed || line == "Hello \u2502 \"world\"";
  }
  EXPECT_TRUE(printed) << r.out;

  const std::vector<std::string> trace = lines_of(read_file(file("t.jsonl")));
  ASSERT_FALSE(trace.empty());
  bool print_event = false;
  for (const std::string& line : trace) {
    // Vector 33 is 21h and ax 2304 is 0900h, so AH is 9: the DOS call that prints a string.
    if (line.find(R"("ev":"int","vector":33,"ax":2304)") != std::string::npos) {
      EXPECT_NE(line.find(R"("text":"Hello \u00b3 \"world\"\r\n"})"), std::string::npos) << line;
      print_event = true;
    }
  }
  EXPECT_TRUE(print_event);
  // The trace must end on the exit event, with the same code that the process returned.
  EXPECT_NE(trace.back().find(R"("ev":"exit","code":7})"), std::string::npos) << trace.back();
}

TEST_F(FrontendRun, ScheduledKeysReachTheProgramInOrder) {
  // A bare time is in milliseconds, and keys with the same time keep their order in the list: a,
  // b, 1. Shift is held from 1000 to 1300, so the c at 1100 arrives as "C", while the minus at
  // 1500 comes after the release and stays "-".
  const RunOutput r = run(KEY_ECHO, {"--headless", "--text-dump=plain", "--keys",
                                     "0:a,0:b,0:1,500:kp-5,1000:down:lshift,1100:c,1300:up:lshift,"
                                     "1500:minus,2000:esc"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("ab15C-"), std::string::npos) << r.out;
}

TEST_F(FrontendRun, StatusesOfRunsThatDoNotEndByThemselves) {
  struct Case {
    const char* name;
    const char* executable;
    std::vector<std::string> arguments;
    int status;
    const char* message;  // a part of stderr
  };
  // Status 2 is a run refused before it starts, 3 the time bound, 4 a machine fault and 6 an
  // output that could not be made. The missing frame shows that 6 replaces the program's own exit
  // code, which is 7. Load segment 9FFF leaves (A000h - 9FFFh) x 16 = 16 bytes below A000, too few
  // for the image.
  const Case cases[] = {
      {"time bound", STRIPES_UNTIL_KEY, {"--headless", "--max-time", "1.5s"}, 3, "--max-time"},
      {"machine fault", UNHANDLED_VECTOR, {"--headless"}, 4, "machine fault"},
      {"bad option", STRIPES_UNTIL_KEY, {"--headless", "--bogus"}, 2, "--bogus: unknown option"},
      {"bad key name", STRIPES_UNTIL_KEY, {"--headless", "--keys", "0:nokey"}, 2, "\"nokey\""},
      {"image beyond A000",
       PRINT_AND_EXIT,
       {"--headless", "--load-segment", "9FFF"},
       2,
       "does not fit"},
      {"missing frame",
       PRINT_AND_EXIT,
       {"--headless", "--screenshot", "100000:never.png"},
       6,
       "frame 100000 was never displayed"},
      {"unwritable trace",
       PRINT_AND_EXIT,
       {"--headless", "--trace", "/nonexistent/t.jsonl"},
       2,
       "cannot create /nonexistent/t.jsonl: No such file or directory"},
      {"content for a program without content",
       PRINT_AND_EXIT,
       {"--headless", "--content", "."},
       2,
       "PRINTEXIT: --content: this program reads no content"},
      {"watch without content", PRINT_AND_EXIT, {"--watch"}, 2, "--watch: needs --content DIR"},
      {"headless watch",
       PRINT_AND_EXIT,
       {"--headless", "--watch", "--content", "."},
       2,
       "--watch: starts the show again in its window, so not with --headless"},
  };
  for (const Case& c : cases) {
    const RunOutput r = run(c.executable, c.arguments);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
  }
}

// Every output error is told, whatever else ends the run; the status is the one that wins.
TEST_F(FrontendRun, OutputErrorsAreToldHoweverTheRunEnds) {
  struct Case {
    const char* name;
    const char* executable;
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> messages;  // each a part of stderr
  };
  // At about 70 frames a second, a run of one second ends far before this frame, so the screenshot
  // is accepted at the start and found missing at the end.
  const std::string never = "999999:" + file("never.png");
  // The rows show which status wins when several things go wrong: an output error (6) over the
  // time bound (3), but a machine fault (4) or an interrupt (130) over an output error. /dev/full
  // can be opened but refuses each write, so it passes the check of paths before the run and fails
  // during it.
  const Case cases[] = {
      {"full disk for the WAV: the run stops at its first block",
       STRIPES_UNTIL_KEY,
       {"--headless", "--max-time", "1s", "--wav", "/dev/full"},
       6,
       {"stopped at 0.341 s: an output could not be written",
        "cannot write /dev/full: No space left on device"}},
      {"full disk for the trace, time bound",
       STRIPES_UNTIL_KEY,
       {"--headless", "--max-time", "1s", "--trace", "/dev/full"},
       6,
       {"time bound", "cannot write /dev/full: No space left on device"}},
      {"screenshot frame never reached and a full WAV disk",
       STRIPES_UNTIL_KEY,
       {"--headless", "--max-time", "1s", "--screenshot", never, "--wav", "/dev/full"},
       6,
       {"stopped at 0.341 s", "frame 999999 was never displayed", "cannot write /dev/full"}},
      {"machine fault and a full disk",
       UNHANDLED_VECTOR,
       {"--headless", "--wav", "/dev/full"},
       4,
       {"machine fault", "cannot write /dev/full: No space left on device"}},
      {"interrupted, screenshot frame never reached",
       SIGNAL_ON_KEY,
       {"--headless", "--keys", "200:i", "--screenshot", never},
       130,
       {"interrupted by SIGINT", "frame 999999 was never displayed"}},
  };
  for (const Case& c : cases) {
    const RunOutput r = run(c.executable, c.arguments);
    EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
    for (const std::string& message : c.messages) {
      EXPECT_NE(r.err.find(message), std::string::npos) << c.name << ": " << r.err;
    }
  }
}

// A path that cannot work stops the run before it starts, with the system's reason, and leaves
// nothing behind (the trace asked for as well is not created).
TEST_F(FrontendRun, OutputPathsAreCheckedBeforeTheRun) {
  // Sets up two ways for one file to have two names: "link" is the same directory under another
  // name, and "hard" is the same file as "plain" under another name.
  std::ofstream(file("plain")) << "a file";
  fs::create_directory_symlink(dir, file("link"));
  fs::create_hard_link(file("plain"), file("hard"));
  const std::string trace = file("t.jsonl");
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // The doubled names need different means to be found. t.jsonl does not exist yet, so
  // link/t.jsonl can be matched only through its directory. "hard" and "plain" are different names
  // in one directory, so only the identity of the file itself shows that they are one.
  const Case cases[] = {
      {{"--screenshot", "5:/nonexistent/x.png"},
       "cannot create /nonexistent/x.png: No such file or directory"},
      {{"--screenshot", "5:" + dir.string()}, "cannot create " + dir.string() + ": Is a directory"},
      {{"--record", file("missing/frames")},
       "cannot create " + file("missing/frames") + ": No such file or directory"},
      {{"--record", file("plain")}, "cannot create " + file("plain") + ": Not a directory"},
      {{"--wav", "/nonexistent/s.wav"},
       "cannot create /nonexistent/s.wav: No such file or directory"},
      {{"--record", file("frames"), "--screenshot", "5:/nonexistent/x.png"},
       "cannot create /nonexistent/x.png: No such file or directory"},
      // Two outputs on one file, however it is spelled.
      {{"--wav", trace}, "--trace " + trace + " and --wav " + trace + " name the same file"},
      {{"--wav", dir.string() + "/./t.jsonl"}, "--wav " + dir.string() + "/./t.jsonl name the same"},
      {{"--wav", file("link/t.jsonl")}, "--wav " + file("link/t.jsonl") + " name the same file"},
      {{"--screenshot", "5:" + file("a.png"), "--screenshot", "9:" + file("link/a.png")},
       "--screenshot " + file("a.png") + " and --screenshot " + file("link/a.png") + " name the"},
      {{"--screenshot", "5:" + file("plain"), "--screenshot", "9:" + file("link/plain")},
       "--screenshot " + file("plain") + " and --screenshot " + file("link/plain") + " name the"},
      {{"--screenshot", "5:" + file("hard"), "--wav", file("plain")},
       "--screenshot " + file("hard") + " and --wav " + file("plain") + " name the same file"},
  };
  for (const Case& c : cases) {
    // The trace is asked for in each case: its path is good, so finding no t.jsonl afterwards
    // shows that the check comes before any output is created. In three of the rows it is also the
    // first of the two outputs on one file.
    std::vector<std::string> arguments = {"--headless", "--max-time", "1s", "--trace",
                                          file("t.jsonl")};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const RunOutput r = run(STRIPES_UNTIL_KEY, arguments);
    EXPECT_EQ(r.status, 2) << c.message << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // One line is one fault told, without the usage that follows a wrong combination of options.
    EXPECT_EQ(count_of(r.err, "\n"), 1u) << r.err;
    EXPECT_FALSE(fs::exists(file("t.jsonl"))) << c.message;
    EXPECT_FALSE(fs::exists(file("missing"))) << c.message;
    // One row asks for this recording together with a screenshot that cannot work: the good path
    // must not be made before the bad one is found.
    EXPECT_FALSE(fs::exists(file("frames"))) << c.message;
    EXPECT_FALSE(fs::exists(file("x.png.tmp"))) << c.message;
  }
  // Several rows name this file as an output, so a check that opened it for writing in the usual
  // way would have emptied it.
  EXPECT_EQ(read_file(file("plain")), "a file");
}

// An export ends without running the show, so an output of the run beside it is refused before
// anything is written: one line naming both, the usage, status 2, and neither file made.
TEST_F(FrontendRun, AnExportTakesNoOutputOfTheRun) {
  const std::string dos = file("SHOW.EXE");
  const std::string web = file("site");
  const std::string output = file("out");
  // Each row pairs an export with one output of a run and gives the line expected. The second row
  // shows that the order of the options does not matter, and the last that --export-dos is the one
  // named when two exports are given, even if it comes second.
  const struct {
    std::vector<std::string> arguments;
    std::string line;
  } cases[] = {
      {{"--export-dos", dos, "--wav", output},
       "--export-dos writes the DOS program instead of running the show, so --wav has nothing "
       "to record"},
      {{"--video", output + ".mkv", "--export-dos", dos},
       "--export-dos writes the DOS program instead of running the show, so --video has nothing "
       "to record"},
      {{"--export-dos", dos, "--trace", output},
       "--export-dos writes the DOS program instead of running the show, so --trace has nothing "
       "to record"},
      {{"--export-dos", dos, "--record", output},
       "--export-dos writes the DOS program instead of running the show, so --record has "
       "nothing to record"},
      {{"--export-dos", dos, "--screenshot", "3:" + output},
       "--export-dos writes the DOS program instead of running the show, so --screenshot has "
       "nothing to record"},
      {{"--export-dos", dos, "--text-dump=plain"},
       "--export-dos writes the DOS program instead of running the show, so --text-dump has "
       "nothing to record"},
      {{"--export-web", web, "--wav", output},
       "--export-web writes the web site instead of running the show, so --wav has nothing to "
       "record"},
      {{"--export-web", web, "--record", output},
       "--export-web writes the web site instead of running the show, so --record has nothing "
       "to record"},
      {{"--export-html", file("show.html"), "--wav", output},
       "--export-html writes the one-file page instead of running the show, so --wav has "
       "nothing to record"},
      {{"--export-web", web, "--export-dos", dos, "--trace", output},
       "--export-dos writes the DOS program instead of running the show, so --trace has nothing "
       "to record"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const RunOutput r = run(PRINT_AND_EXIT, c.arguments);
    EXPECT_EQ(r.status, 2);
    const std::vector<std::string> lines = lines_of(r.err);
    // The two lines below are read by index, so the test must stop here if there are fewer.
    ASSERT_GE(lines.size(), 2u) << r.err;
    EXPECT_EQ(lines[0], "PRINTEXIT: " + c.line);
    EXPECT_EQ(lines[1], "usage: PRINTEXIT [options]");
    EXPECT_EQ(r.out, "");
    // Counts the entries of the directory, subdirectories included, so a site begun by
    // --export-web would show as well as a file. The one entry allowed comes from run(), whose
    // redirect creates stderr.txt each time.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "only stderr.txt";
  }
  // Asking for no text screen is no output: the export goes ahead (this program has no DOS
  // build to write from).
  const RunOutput alone = run(PRINT_AND_EXIT, {"--export-dos", dos, "--text-dump=none"});
  // Status 6, not 2: the options were accepted, and it is the making of the export that failed.
  EXPECT_EQ(alone.status, 6);
  EXPECT_EQ(alone.err, "PRINTEXIT: PRINTEXIT has no DOS program\n");
}

// The directory that --record creates can take a screenshot too.
TEST_F(FrontendRun, AScreenshotMayGoIntoTheDirectoryThatRecordCreates) {
  const RunOutput r =
      run(STRIPES_UNTIL_KEY, {"--headless", "--keys", "300:space", "--record", file("rec"),
                              "--screenshot", "10:" + file("rec/shot.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  // Compares decoded pixels rather than the bytes of the files, since one picture can be packed
  // into a PNG in more than one way.
  EXPECT_EQ(read_png(file("rec/shot.png")).rgb, read_png(file("rec/000010.png")).rgb);
}

// A recording alone writes each frame from its colour numbers and palette, or from its
// colours when the palette changed while the frame was drawn: either way the pixels of a
// screenshot of the same frame, which is made from the colours. The program changes one colour
// in the retrace and one in the middle of every frame.
TEST_F(FrontendRun, RecordedFramesShowWhatScreenshotsShowAlsoWhenThePaletteChangesMidFrame) {
  // The recording and the screenshots need separate runs, because a screenshot in the same run
  // would mean that the recording is no longer alone. The comparison rests on runs being
  // repeatable: frame 10 of one run is frame 10 of the other.
  const RunOutput recorded = run(PALETTE_CHANGES, {"--headless", "--record", file("rec")});
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  std::vector<std::string> arguments = {"--headless"};
  for (const int n : {3, 10, 25}) {
    arguments.push_back("--screenshot");
    arguments.push_back(std::to_string(n) + ":" + file(("shot" + std::to_string(n)).c_str()));
  }
  const RunOutput shot = run(PALETTE_CHANGES, arguments);
  ASSERT_EQ(shot.status, 0) << shot.err;
  for (const int n : {3, 10, 25}) {
    SCOPED_TRACE(::testing::Message() << "frame " << n);
    char name[32];
    std::snprintf(name, sizeof name, "rec/%06d.png", n);
    const Picture frame = read_png(file(name));
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 200);
    EXPECT_EQ(frame.rgb, read_png(file(("shot" + std::to_string(n)).c_str())).rgb);
    // Colour 2 (rows 2, 18, ...) changed in the middle: the top and bottom rows differ, while
    // colour 1, changed in the retrace, is the same in both.
    EXPECT_NE(frame.at(0, 2), frame.at(0, 194));
    // Colours repeat every 16 rows: row 193 is 12 x 16 + 1 and so has colour 1, as row 194 has
    // colour 2. Both lie in the lower half, drawn after the change in the middle.
    EXPECT_EQ(frame.at(0, 1), frame.at(0, 193));
  }
}

// With no room for a single byte, the first frame that fails ends the recording: one message
// naming it and the system's reason, and not a file left, complete or not.
TEST_F(FrontendRun, RecordingOnAFullDiskStopsAtTheFirstFailedFrame) {
  // A file size limit of 0 makes the first byte written fail. The system also sends SIGXFSZ, which
  // would kill the process; the trap ignores it, and an ignored signal stays ignored across exec,
  // so the program sees the write fail with "File too large" instead.
  const RunOutput r =
      run(STRIPES_UNTIL_KEY, {"--headless", "--keys", "1s:space", "--record", file("frames")},
          "trap '' XFSZ; ulimit -f 0;");
  EXPECT_EQ(r.status, 6) << r.out;
  // Leaves the last two digits of the frame number open. The message is looked for in out because
  // a run with limits sends its stderr there.
  EXPECT_NE(r.out.find("cannot write " + file("frames") + "/0000"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(".png: File too large"), std::string::npos) << r.out;
  // Further frames may already be in work when the first one fails; they must add no messages of
  // their own.
  EXPECT_EQ(count_of(r.out, "cannot write"), 1u) << r.out;
  // is_empty() throws when the directory does not exist, so that is ruled out first.
  ASSERT_TRUE(fs::is_directory(file("frames")));
  EXPECT_TRUE(fs::is_empty(file("frames")));
}

// What a disk holds, name and size of each file below it, in order.
std::string listing_of(const fs::path& top) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(top)) {
    // Paths are relative to the top, so that listings of two disks can be compared. A recording
    // reads as "frames dir" followed by lines such as "frames/000000.png 1234". Contents are not
    // compared, only names and sizes.
    files.push_back(fs::relative(entry.path(), top).string() + " " +
                    (entry.is_regular_file() ? std::to_string(entry.file_size()) : "dir"));
  }
  // A directory is read in no particular order, so two equal disks could otherwise give different
  // listings.
  std::sort(files.begin(), files.end());
  std::string listing;
  for (const std::string& file : files) listing += file + "\n";
  return listing;
}

// A disk that fills up during the run: the run stops at the first output that cannot be written,
// and every output is whole up to there (the frames 0 to k-1 and the message naming frame k, a
// WAV whose header gives the samples in it, a trace that ends on a whole line); a file of which
// nothing could be written is gone. Two runs give the same files.
TEST_F(FrontendRun, OutputsOnAFullDiskStopTheRunAndStayWhole) {
  struct Case {
    const char* name;
    const char* size;  // of the disk
    std::vector<const char*> outputs;
    const char* fills;  // the file on it that the run fills first ("" to leave the disk full)
  };
  // A null fills means that the row does not say which output meets the full disk first, so the
  // checks that name a file are left out for it. An empty string is a different case and fills the
  // disk before the run, which is why the tests below look at the pointer before the character.
  const Case cases[] = {
      {"recording", "300k", {"--record", "frames"}, "frames"},
      {"WAV", "200k", {"--wav", "s.wav"}, "s.wav"},
      {"trace", "600k", {"--trace", "t.jsonl", "--trace-events", "all"}, "t.jsonl"},
      {"all three", "1m", {"--record", "frames", "--wav", "s.wav", "--trace", "t.jsonl"}, nullptr},
      {"a disk full from the start", "64k", {"--wav", "s.wav", "--trace", "t.jsonl"}, ""},
  };
  for (const Case& c : cases) {
    std::string listings[2];
    // Both runs start from an empty disk, as mount_disk() replaces the one before. The listing is
    // taken while the disk is still mounted, since its files go with it.
    for (std::string& listing : listings) {
      if (const std::string why = mount_disk(c.size); !why.empty()) GTEST_SKIP() << why;
      if (c.fills && !*c.fills) {
        std::ofstream filler(disk() / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        // Writes whole blocks until one no longer fits, which turns the stream false and ends the
        // loop. The filler is closed at the end of this block, before the run starts.
        while (filler.write(block.data(), block.size())) {
        }
      }
      std::vector<std::string> arguments = {"--headless", "--max-time", "20s"};
      for (size_t i = 0; i < c.outputs.size(); ++i) {
        // Tells file names from other arguments, so that only file names are put on the disk. In
        // "--trace t.jsonl --trace-events all", t.jsonl follows an option and gets the disk's
        // path; --trace-events also follows something but starts with '-' and stays; "all" is the
        // value of --trace-events and stays.
        const bool file_value = i > 0 && std::string(c.outputs[i - 1]) != "--trace-events";
        arguments.push_back(file_value && c.outputs[i][0] != '-' ? (disk() / c.outputs[i]).string()
                                                                 : c.outputs[i]);
      }
      const RunOutput r = run(STRIPES_UNTIL_KEY, arguments);
      EXPECT_EQ(r.status, 6) << c.name << ": " << r.err;
      EXPECT_NE(r.err.find("an output could not be written"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
      if (c.fills && *c.fills) {
        EXPECT_NE(r.err.find("cannot write " + (disk() / c.fills).string()), std::string::npos)
            << c.name << ": " << r.err;
      }

      if (fs::exists(disk() / "frames")) {
        size_t count = 0;
        // Makes the name of frame count, then asks whether it is there, so the loop ends at the
        // first number missing. With frames 0 to 41 in place, count is 42, which is also the
        // number of the frame that must have failed.
        for (char name[32]; std::snprintf(name, sizeof name, "%06zu.png", count),
                            fs::exists(disk() / "frames" / name);
             ++count) {
          EXPECT_EQ(read_png((disk() / "frames" / name).string()).width, 320) << name;
        }
        EXPECT_GT(count, 10u) << c.name;
        // As many entries as the unbroken row from 0 means that nothing else is in the directory.
        EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(disk() / "frames"),
                                                    fs::directory_iterator())),
                  count)
            << c.name << ": frames after a gap, or a file left under a temporary name";
        char failed[48];
        std::snprintf(failed, sizeof failed, "frames/%06zu.png: No space", count);
        // Of the values in the table only "frames" starts with 'f'. In the row with all three
        // outputs another file may be the one that failed, so no frame number is expected there.
        if (c.fills && *c.fills == 'f') {
          EXPECT_NE(r.err.find(failed), std::string::npos) << r.err;
        }
      }
      if (fs::exists(disk() / "s.wav")) {
        const std::string wav = read_file(disk() / "s.wav");
        ASSERT_GT(wav.size(), 44u) << c.name;
        // The field at byte 4 counts what follows the first 8 bytes, the one at byte 40 the
        // samples after the 44 bytes of header. A file of 100,044 bytes must hold 100,036 and
        // 100,000.
        EXPECT_EQ(le32(wav, 4), wav.size() - 8) << c.name;
        EXPECT_EQ(le32(wav, 40), wav.size() - 44) << c.name;
      } else {
        // The WAV may be missing only where it is not the file that fills the disk: an output that
        // never got a byte onto the disk is removed.
        EXPECT_TRUE(!c.fills || !*c.fills || std::string(c.fills) != "s.wav") << "no WAV";
      }
      if (fs::exists(disk() / "t.jsonl")) {
        const std::string trace = read_file(disk() / "t.jsonl");
        ASSERT_FALSE(trace.empty()) << c.name << ": an empty trace left behind";
        EXPECT_EQ(trace.back(), '\n') << c.name;
        EXPECT_EQ(trace.rfind("{\"t\":", 0), 0u) << c.name;
        // Starts the search before the final newline, so it finds the end of the line before the
        // last. With a single line there is none, and npos + 1 wraps to 0, the start of the file.
        const size_t last_line = trace.rfind('\n', trace.size() - 2) + 1;
        EXPECT_EQ(trace.compare(last_line, 5, "{\"t\":"), 0) << trace.substr(last_line);
      }
      listing = listing_of(disk());
    }
    EXPECT_EQ(listings[0], listings[1]) << c.name << ": two runs, two results";
    // On a disk that was full from the start neither output gets a byte, so the filler must be all
    // that is left. Its size can still be read because the second run's disk is mounted until the
    // next call of mount_disk().
    if (c.fills && !*c.fills) {
      EXPECT_EQ(listings[0], "filler " + std::to_string(fs::file_size(disk() / "filler")) + "\n");
    }
  }
}

// Frames written by several threads at once meet a full disk at the frame where one thread
// writing them in turn meets it: the same frames in place, the same frame named as failed, none
// after it. Several sizes of disk put the failure at different frames.
TEST_F(FrontendRun, ARecordingOnSeveralCoresStopsAtTheFrameWhereOneCoreStops) {
  // The set of cores is inherited by the processes started from here, so narrowing it in the test
  // narrows it for the run.
  cpu_set_t all_cores;
  ASSERT_EQ(sched_getaffinity(0, sizeof all_cores, &all_cores), 0);
  const cpu_set_t one_core = first_core_of(all_cores);
  for (const char* size : {"200k", "350k", "700k"}) {
    std::string listings[2], failed[2];
    for (int cores = 0; cores < 2; ++cores) {
      if (const std::string why = mount_disk(size); !why.empty()) GTEST_SKIP() << why;
      const cpu_set_t& affinity = cores == 0 ? one_core : all_cores;
      ASSERT_EQ(sched_setaffinity(0, sizeof affinity, &affinity), 0);
      const RunOutput r = run(STRIPES_UNTIL_KEY, {"--headless", "--max-time", "20s", "--record",
                                                  (disk() / "frames").string()});
      // Put back right after the run and before its results are checked, so that a failed ASSERT
      // cannot leave the later tests on one core.
      ASSERT_EQ(sched_setaffinity(0, sizeof all_cores, &all_cores), 0);
      EXPECT_EQ(r.status, 6) << size << ": " << r.err;
      const size_t at = r.err.find("cannot write ");
      ASSERT_NE(at, std::string::npos) << size << ": " << r.err;
      // Cuts the message from "cannot write" to the end of its line, so that the two runs are
      // compared by the frame and reason named, without the rest of stderr.
      failed[cores] = r.err.substr(at, r.err.find('\n', at) - at);
      listings[cores] = listing_of(disk());
    }
    EXPECT_EQ(failed[0], failed[1]) << size;
    EXPECT_EQ(listings[0], listings[1]) << size << ": one core, then every core";
    // Frames 0 to k-1, k the one named as failed.
    size_t count = 0;
    // The disk still mounted is that of the run on all cores, so the files counted here belong to
    // failed[1]. The loop has no body: it only moves count to the first frame missing.
    for (char name[32]; std::snprintf(name, sizeof name, "%06zu.png", count),
                        fs::exists(disk() / "frames" / name);
         ++count) {
    }
    char named[48];
    std::snprintf(named, sizeof named, "frames/%06zu.png: No space", count);
    EXPECT_NE(failed[1].find(named), std::string::npos) << size << ": " << failed[1];
    EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(disk() / "frames"),
                                                fs::directory_iterator())),
              count)
        << size << ": frames after a gap, or a file left under a temporary name";
  }
}

// SIGINT or SIGTERM in the middle of a run: the run stops there, says so, and every output is
// whole. A second signal ends the process at once.
TEST_F(FrontendRun, InterruptedRunsCompleteEveryOutput) {
  struct Case {
    const char* key;
    int status;
    const char* message;
  };
  // The status is 128 plus the signal's number: 2 for SIGINT gives 130, 15 for SIGTERM gives 143.
  // The key comes at 500 ms, hence the time in the message.
  const Case cases[] = {
      {"500:i", 130, "SIGNALS: interrupted by SIGINT at 0.5"},
      {"500:t", 143, "SIGNALS: interrupted by SIGTERM at 0.5"},
  };
  for (const Case& c : cases) {
    // The second case records into the same directory, where frames left from the first would be
    // counted as its own.
    fs::remove_all(file("frames"));
    const RunOutput r = run(
        SIGNAL_ON_KEY, {"--headless", "--keys", c.key, "--wav", file("s.wav"), "--trace",
                        file("t.jsonl"), "--trace-events", "frame", "--record", file("frames")});
    EXPECT_EQ(r.status, c.status) << c.key << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;

    const std::string wav = read_file(file("s.wav"));
    // The signal comes after half a second, which is 24,000 samples of two bytes, so the file must
    // be longer than 44 + 48,000 bytes. A file cut back to its last complete block could fall
    // short of that.
    ASSERT_GT(wav.size(), 44u + 2 * 48000 / 2) << c.key;
    EXPECT_EQ(le32(wav, 4), wav.size() - 8) << c.key;
    EXPECT_EQ(le32(wav, 40), wav.size() - 44) << c.key;

    const std::string trace = read_file(file("t.jsonl"));
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), '\n') << c.key;
    const std::vector<std::string> frames = lines_of(trace);
    for (size_t n = 0; n < frames.size(); ++n) {
      // The trace holds nothing but frame events, so line n must be frame n, with none missing or
      // doubled. The closing brace belongs to the pattern: without it the number 1 would also
      // match 10.
      EXPECT_NE(frames[n].find("\"ev\":\"frame\",\"n\":" + std::to_string(n) + "}"),
                std::string::npos)
          << frames[n];
    }
    std::vector<fs::path> recorded;
    for (const auto& entry : fs::directory_iterator(file("frames"))) recorded.push_back(entry);
    // Each frame that the trace tells of must be in the recording too, although the run was
    // stopped from outside.
    EXPECT_EQ(recorded.size(), frames.size()) << c.key;
    for (const fs::path& png : recorded) {
      // A file still under a temporary name would show by its ending.
      EXPECT_EQ(png.extension(), ".png") << png;
      EXPECT_EQ(read_png(png.string()).width, 320) << png;
    }
  }
  const RunOutput twice = run(SIGNAL_ON_KEY, {"--headless", "--keys", "500:d"});
  // The handler for the second signal restores the default action and raises the signal again, so
  // the process is seen to die by SIGINT instead of exiting with 130. The test can tell the two
  // apart because run() has the shell replaced by the program.
  EXPECT_EQ(twice.signal, SIGINT) << twice.status << ": " << twice.err;
}

// A signal that comes before the run has started (here one already waiting, blocked, when the
// process starts) still ends the run with its message and status, and whole outputs.
TEST_F(FrontendRun, ASignalBeforeTheRunStartsEndsItAsAnyOther) {
  for (const int signal : {SIGINT, SIGTERM}) {
    const std::string wav = file("s.wav");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      sigset_t blocked;
      sigemptyset(&blocked);
      // Blocked first and raised second, the signal stays pending, and both the block and the
      // pending signal survive exec. It is delivered when StopSignals unblocks it, at a time when
      // no PC is known; the handler only notes it, and StopSignals::stop() then asks the PC to
      // stop as soon as it is given one.
      sigaddset(&blocked, signal);
      sigprocmask(SIG_BLOCK, &blocked, nullptr);
      raise(signal);
      const int err = ::open(file("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      // The path is given twice because the second one is the program's own argv[0]. The list ends
      // with a null of pointer type, which a function with variable arguments needs.
      execl(STRIPES_UNTIL_KEY, STRIPES_UNTIL_KEY, "--headless", "--max-time", "5s", "--wav",
            wav.c_str(), static_cast<char*>(nullptr));
      // Reached only if exec fails. _exit() leaves without running the test framework's or the
      // fixture's cleanup in the child, and 127 is neither of the statuses expected below.
      _exit(127);
    }
    int wait_status = 0;
    ASSERT_EQ(waitpid(child, &wait_status, 0), child);
    const std::string err = read_file(file("stderr.txt"));
    // A process killed by the signal fails here: the signal must be unblocked only once its
    // handler is in place.
    ASSERT_TRUE(WIFEXITED(wait_status)) << "ended by signal " << WTERMSIG(wait_status);
    EXPECT_EQ(WEXITSTATUS(wait_status), 128 + signal) << err;
    EXPECT_NE(err.find(std::string("interrupted by ") + (signal == SIGINT ? "SIGINT" : "SIGTERM") +
                       " at 0.0"),
              std::string::npos)
        << err;
    const std::string sound = read_file(wav);
    // The header alone will do, unlike in the tests above, since the run may stop before its first
    // sample.
    ASSERT_GE(sound.size(), 44u);
    EXPECT_EQ(le32(sound, 40), sound.size() - 44);
  }
}

TEST_F(FrontendRun, HelpListsTheOptions) {
  const RunOutput r = run(STRIPES_UNTIL_KEY, {"--help"});
  // Help that was asked for is a success and goes to stdout, while the usage shown after refused
  // options goes to stderr with status 2.
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("usage: STRIPES"), std::string::npos);
  EXPECT_NE(r.out.find("--screenshot FRAME:FILE"), std::string::npos);
}

// The default mode 13h palette's first 16 colours, as 8-bit host colours.
const Rgb kStripeColours[16] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
};

TEST_F(FrontendRun, ScreenshotsOfMode13hFrames) {
  const RunOutput r =
      run(STRIPES_UNTIL_KEY, {"--headless", "--keys", "1s:space", "--screenshot",
                              "20:" + file("a.png"), "--screenshot", "30:" + file("b.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  const RunOutput scan = run(STRIPES_UNTIL_KEY, {"--headless", "--keys", "1s:space", "--scanlines",
                                                 "--screenshot", "20:" + file("s.png")});
  ASSERT_EQ(scan.status, 0) << scan.err;

  const Picture a = read_png(file("a.png"));
  ASSERT_EQ(a.width, 320);
  ASSERT_EQ(a.height, 200);
  const Picture s = read_png(file("s.png"));
  ASSERT_EQ(s.width, 320);
  ASSERT_EQ(s.height, 400);
  for (int y = 0; y < 199; ++y) {  // the bottom row changes from frame to frame
    // The stripes repeat every 16 rows, so row 35 has colour 3. The palette's 6-bit levels 0, 21,
    // 42 and 63 appear as 0, 85, 170 and 255, which is the level times 255 / 63.
    EXPECT_EQ(a.at(0, y), kStripeColours[y % 16]) << "row " << y;
    EXPECT_EQ(a.at(319, y), kStripeColours[y % 16]) << "row " << y;
    EXPECT_EQ(s.at(100, 2 * y), kStripeColours[y % 16]) << "scan line " << 2 * y;
    EXPECT_EQ(s.at(100, 2 * y + 1), kStripeColours[y % 16]) << "scan line " << 2 * y + 1;
  }
}

// The recording is packed on other threads than the run: each file must still hold its own frame.
TEST_F(FrontendRun, RecordingHoldsEveryDisplayedFrame) {
  std::vector<std::string> arguments = {"--headless",    "--keys",         "400:space",
                                        "--record",      file("frames"),   "--trace",
                                        file("t.jsonl"), "--trace-events", "frame"};
  // The run lasts 400 ms, about 28 frames, so the last screenshot at frame 20 comes well before
  // its end.
  constexpr size_t kFirstShot = 3, kLastShot = 20;
  for (size_t n = kFirstShot; n <= kLastShot; ++n) {
    arguments.push_back("--screenshot");
    arguments.push_back(std::to_string(n) + ":" +
                        file(("shot" + std::to_string(n) + ".png").c_str()));
  }
  const RunOutput r = run(STRIPES_UNTIL_KEY, arguments);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> trace = lines_of(read_file(file("t.jsonl")));
  ASSERT_GT(trace.size(), kLastShot);  // about 70 frames a second
  for (size_t n = 0; n < trace.size(); ++n) {
    EXPECT_NE(trace[n].find("\"ev\":\"frame\",\"n\":" + std::to_string(n) + "}"), std::string::npos)
        << trace[n];
    char name[32];
    std::snprintf(name, sizeof name, "%06zu.png", n);
    EXPECT_TRUE(fs::exists(dir / "frames" / name)) << name;
  }
  // Together with the loop above, which finds a file for each frame of the trace, an equal count
  // means that there are no other files.
  EXPECT_EQ(static_cast<size_t>(
                std::distance(fs::directory_iterator(dir / "frames"), fs::directory_iterator())),
            trace.size());
  std::vector<uint8_t> previous;
  for (size_t n = kFirstShot; n <= kLastShot; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "%06zu.png", n);
    const Picture recorded = read_png((dir / "frames" / name).string());
    const Picture shot = read_png(file(("shot" + std::to_string(n) + ".png").c_str()));
    EXPECT_TRUE(recorded.rgb == shot.rgb) << "frame " << n;
    // The bottom row changes from frame to frame, so neighbouring frames differ and a file that
    // got its neighbour's picture is noticed. For the first frame, previous is empty and the check
    // passes.
    EXPECT_FALSE(recorded.rgb == previous) << "frame " << n << " is the frame before it";
    previous = recorded.rgb;
  }
}

TEST_F(FrontendRun, TraceKeepsOnlyTheChosenKindsAndPorts) {
  const RunOutput r = run(STRIPES_UNTIL_KEY, {"--headless", "--keys", "100:lshift,300:space",
                                              "--trace", file("t.jsonl"), "--trace-events",
                                              "in,frame,key", "--trace-ports", "0x3DA"});
  ASSERT_EQ(r.status, 0) << r.err;
  int reads = 0, frames = 0, keys = 0;
  for (const std::string& line : lines_of(read_file(file("t.jsonl")))) {
    // Port 986 is 3DAh: the option takes it in hexadecimal, the trace writes it in decimal. A read
    // of another port matches no branch here and ends in the failure below.
    if (line.find(R"("ev":"in","port":986,)") != std::string::npos) {
      ++reads;
    } else if (line.find(R"("ev":"frame")") != std::string::npos) {
      ++frames;
    } else if (line.find(R"("ev":"key","scan":)") != std::string::npos) {
      ++keys;
    } else {
      ADD_FAILURE() << "unexpected event " << line;
    }
  }
  EXPECT_GT(reads, 100);
  EXPECT_GT(frames, 5);
  EXPECT_EQ(keys, 3);  // left shift made and broken, space made: the program ends on it
}

TEST_F(FrontendRun, IdenticalRunsGiveByteIdenticalOutputs) {
  std::string traces[2], frames[2];
  for (int i = 0; i < 2; ++i) {
    const std::string trace = file(i == 0 ? "t0.jsonl" : "t1.jsonl");
    const std::string shot = file(i == 0 ? "f0.png" : "f1.png");
    const RunOutput r =
        run(STRIPES_UNTIL_KEY, {"--headless", "--keys", "100:lshift,400:space", "--trace", trace,
                                "--trace-events", "all", "--screenshot", "25:" + shot});
    ASSERT_EQ(r.status, 0) << r.err;
    traces[i] = read_file(trace);
    frames[i] = read_file(shot);
  }
  // Two empty traces would be equal as well, so the size is checked before the comparison means
  // anything. The picture gets the same check below.
  EXPECT_GT(traces[0].size(), 10000u);
  EXPECT_TRUE(traces[0] == traces[1]);
  EXPECT_FALSE(frames[0].empty());
  EXPECT_TRUE(frames[0] == frames[1]);
}

// The sound card's output covers the whole run, silence included, at 48,000 samples a second.
TEST_F(FrontendRun, WavHoldsTheWholeRun) {
  const RunOutput r =
      run(STRIPES_UNTIL_KEY, {"--headless", "--keys", "2s:space", "--wav", file("s.wav"), "--trace",
                              file("t.jsonl"), "--trace-events", "exit"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string wav = read_file(file("s.wav"));
  ASSERT_GE(wav.size(), 44u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(le32(wav, 4), wav.size() - 8);
  EXPECT_EQ(le32(wav, 40), wav.size() - 44);
  const std::string exit_line = read_file(file("t.jsonl"));
  ASSERT_NE(exit_line.find("\"ev\":\"exit\""), std::string::npos) << exit_line;
  // The trace keeps only the exit event, so its first number is the time of the end in
  // nanoseconds. From {"t":2000123456,"ev":... the text after the first colon is parsed, and stoll
  // stops at the comma.
  const int64_t end_ns = std::stoll(exit_line.substr(exit_line.find(':') + 1));
  // One channel of two-byte samples: a file of 192,044 bytes holds 96,000 samples, or 2 seconds.
  // The tolerance below, 0.02 s, is 960 samples.
  const double seconds = static_cast<double>(wav.size() - 44) / 2 / 48000;
  EXPECT_NEAR(seconds, static_cast<double>(end_ns) / 1e9, 0.02);
  for (size_t at = 44; at < wav.size(); at += 2) {
    // A sample is silent when both of its bytes are 0, which the OR tests at once. As an ASSERT it
    // stops at the first sound instead of reporting each sample after it.
    ASSERT_EQ(wav[at] | wav[at + 1], 0) << "sound from a PC that plays none, at byte " << at;
  }
}

}  // namespace
