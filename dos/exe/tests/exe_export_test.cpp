// A show's DOS executable written from the build's DOS program with other content is the file
// that a DOS build from that content makes, byte for byte.
#include "dos/exe/exe_export.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "scrollshow/show_image.h"
#include "zoomshow/image.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int run(const std::string& command) {
  const int status = std::system((command + " >/dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Captured {
  int status = -1;
  std::string out;
};

// What a command writes on stdout through a pipe, byte for byte.
Captured captured(const std::string& command) {
  Captured result;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  char buffer[1 << 16];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) {
    result.out.append(buffer, got);
  }
  const int status = pclose(pipe.release());
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// A word for the shell, quoted.
std::string quoted(const std::string& word) {
  std::string text = "'";
  for (const char c : word) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return text + "'";
}

class ExeExport : public ::testing::Test {
 protected:
  void SetUp() override {
    work_ = fs::temp_directory_path() / ("exe_export_" + std::to_string(getpid()));
    fs::remove_all(work_);
    fs::create_directories(work_);
  }
  void TearDown() override { fs::remove_all(work_); }

  // A copy of shipped content with files made by show-import from a picture of the shipped
  // content (scaled, cropped and dithered onto a palette of its own, so every byte moves).
  fs::path imported_scrollshow(const std::string& name, const char* aspect) {
    const fs::path dir = work_ / name;
    fs::copy(SHIPPED_CONTENT "/scrollshow", dir, fs::copy_options::recursive);
    import("picture " SHIPPED_CONTENT "/zoomshow/rising.png " + (dir / "picture.png").string() +
           " --keep-free 184-215 --aspect " + aspect);
    import("font " SHIPPED_CONTENT "/scrollshow/font.png " + (dir / "font.png").string() +
           " --palette " + (dir / "picture.png").string());
    return dir;
  }

  fs::path imported_zoomshow(const std::string& name, const char* picture) {
    const fs::path dir = work_ / name;
    fs::copy(SHIPPED_CONTENT "/zoomshow", dir, fs::copy_options::recursive);
    const std::string palette = " --aspect stretch --palette " + (dir / "palette.png").string();
    for (const char* file : {"rising.png", "stamp.png", "frame1.png"}) {
      import(std::string("zoom-picture ") + picture + " " + (dir / file).string() + palette);
    }
    import("sample " SHIPPED_CONTENT "/zoomshow/sample.wav " + (dir / "sample.wav").string());
    return dir;
  }

  void import(const std::string& arguments) {
    ASSERT_EQ(run(std::string(SHOW_IMPORT) + " " + arguments), 0) << arguments;
  }

  // The DOS build that ./build-dos.sh makes from these content directories (its cross step,
  // with the tools of this build).
  fs::path dos_build(const std::string& name, const fs::path& scroll, const fs::path& demo,
                     const fs::path& zoom) {
    const fs::path dir = work_ / name;
    const std::string configure =
        "cmake -S " SOURCE_DIR " -B " + dir.string() +
        " -DCMAKE_TOOLCHAIN_FILE=" SOURCE_DIR
        "/cmake/dos-i386.cmake -DCMAKE_BUILD_TYPE=Release"
        " -DDOSSHOWS_HOST_TOOLS_DIR=" BUILD_DIR " -DSCROLLSHOW_CONTENT_DIR=" +
        scroll.string() + " -DSCROLLSHOW_DEMO_CONTENT_DIR=" + demo.string() +
        " -DZOOMSHOW_CONTENT_DIR=" + zoom.string();
    EXPECT_EQ(run(configure), 0) << configure;
    EXPECT_EQ(run("cmake --build " + dir.string() + " -j4"), 0);
    return dir;
  }

  fs::path work_;
};

// What the show executable writes with --export-dos, for content of --content or its own.
std::string exported(const fs::path& work, const std::string& program, const fs::path& content) {
  const fs::path out = work / "EXPORT.EXE";
  const std::string command = std::string(BUILD_DIR) + "/" + program +
                              (content.empty() ? "" : " --content " + content.string()) +
                              " --export-dos " + out.string();
  EXPECT_EQ(run(command), 0) << command;
  return read_file(out);
}

// Two DOS builds, each of three shows from content other than the build's own (the shipped
// shows swapped between the two scrollshow programs, and content made by show-import), and the
// show executables given that content with --content.
TEST_F(ExeExport, EqualsTheDosBuildOfTheSameContent) {
  const fs::path shipped_scroll = SHIPPED_CONTENT "/scrollshow";
  const fs::path shipped_demo = SHIPPED_CONTENT "/scrollshow-demo";
  const fs::path fitted = imported_scrollshow("fitted", "fit");
  const fs::path cropped = imported_scrollshow("cropped", "crop");
  const fs::path zoom_a = imported_zoomshow("zoom-a", SHIPPED_CONTENT "/scrollshow/picture.png");
  const fs::path zoom_b = imported_zoomshow("zoom-b", SHIPPED_CONTENT "/zoomshow/first-zoom.png");

  struct Set {
    const char* name;
    fs::path scroll, demo, zoom;
  };
  for (const Set& set : {Set{"dos-a", shipped_demo, fitted, zoom_a},
                         Set{"dos-b", cropped, shipped_scroll, zoom_b}}) {
    SCOPED_TRACE(set.name);
    const fs::path built = dos_build(set.name, set.scroll, set.demo, set.zoom);
    const std::string scroll = read_file(built / "SCROLL.EXE");
    const std::string demo = read_file(built / "SCRLDEMO.EXE");
    const std::string zoom = read_file(built / "ZOOMSHOW.EXE");
    // The content really is another than the build's own.
    EXPECT_NE(scroll, read_file(fs::path(BUILD_DIR) / "dos-programs/SCROLL.EXE"));
    EXPECT_NE(zoom, read_file(fs::path(BUILD_DIR) / "dos-programs/ZOOMSHOW.EXE"));
    EXPECT_TRUE(exported(work_, "scrollshow", set.scroll) == scroll);
    EXPECT_TRUE(exported(work_, "scrollshow-demo", set.demo) == demo);
    EXPECT_TRUE(exported(work_, "zoomshow", set.zoom) == zoom);
  }
}

// The show executables' --export-dos writes their built-in show: the DOS build of the shipped
// content. A file that cannot be written is named, with status 6.
TEST_F(ExeExport, OfTheBuiltInShowsEqualsTheirDosBuild) {
  const fs::path built = dos_build("dos-shipped", SHIPPED_CONTENT "/scrollshow",
                                   SHIPPED_CONTENT "/scrollshow-demo", SHIPPED_CONTENT "/zoomshow");
  for (const auto& [program, dos_name] :
       {std::pair{"scrollshow", "SCROLL.EXE"}, std::pair{"scrollshow-demo", "SCRLDEMO.EXE"},
        std::pair{"zoomshow", "ZOOMSHOW.EXE"}}) {
    SCOPED_TRACE(program);
    const std::string show = std::string(BUILD_DIR) + "/" + program;
    EXPECT_TRUE(exported(work_, program, {}) == read_file(built / dos_name));
    EXPECT_EQ(run(show + " --export-dos " + (work_ / "none/X.EXE").string() + " 2>" +
                  (work_ / "err.txt").string()),
              6);
    EXPECT_EQ(read_file(work_ / "err.txt"), std::string(program) + ": cannot create " +
                                                (work_ / "none/X.EXE").string() +
                                                ": No such file or directory\n");
  }
}

// /dev/stdout as FILE (a pipe here) gets the executable alone: what was written is said on
// stderr.
TEST_F(ExeExport, ToDevStdoutGivesTheExecutableAlone) {
  for (const std::string program : {"scrollshow", "zoomshow"}) {
    SCOPED_TRACE(program);
    const fs::path err = work_ / "err.txt";
    const Captured piped = captured(std::string(BUILD_DIR) + "/" + program +
                                    " --export-dos /dev/stdout 2>" + err.string());
    EXPECT_EQ(piped.status, 0);
    EXPECT_TRUE(piped.out == exported(work_, program, {}));
    const std::string said = read_file(err);
    EXPECT_EQ(said.rfind(program + ": wrote /dev/stdout (", 0), 0u) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
}

// A FILE whose name DOS cannot take as written (its last component: at most 8 characters, a dot
// and 3, of letters, digits and DOS's punctuation) is written all the same, with status 0, and
// the name is warned of in one line on stderr after the line of what was written.
TEST_F(ExeExport, ANameThatIsNoDosNameIsWrittenAndWarnedOf) {
  fs::create_directories(work_ / "a long.directory.name");
  const struct {
    std::string file;
    std::string fault;  // "" for a DOS name
  } cases[] = {
      {"MYSHOW.EXE", ""},
      {"myshow.exe", ""},
      {"12345678.123", ""},
      {"!#$%&'()._-@", ""},
      {"^`{}~.A", ""},
      {"a long.directory.name/SHOW.EXE", ""},
      {"my-long-show.exe", "the part before the dot has 12 characters"},
      {"SHOW.EXEC", "the part after the dot has 4 characters"},
      {"show.exe.bak", "it has 2 dots"},
      {"a long.directory.name/two.dots.exe", "it has 2 dots"},
      {"my show.exe", "it has a space"},
      {"A+B.EXE", "DOS takes no + in a name"},
      {"A[1].EXE", "DOS takes no [ in a name"},
      {"\xc3\xa9t\xc3\xa9.exe",
       "it has a character other than ASCII letters, digits and !#$%&'()-@^_`{}~"},
      {".EXE", "it has no name before the dot"},
      {"SHOW.", "nothing follows the dot"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path file = work_ / c.file;
    const fs::path err = work_ / "err.txt";
    const std::string command = std::string(BUILD_DIR) + "/scrollshow --export-dos " +
                                quoted(file.string()) + " 2>" + err.string();
    EXPECT_EQ(run(command), 0);
    EXPECT_EQ(fs::file_size(file), fs::file_size(fs::path(BUILD_DIR) / "dos-programs/SCROLL.EXE"));
    const std::string said = read_file(err);
    const std::string wrote = "scrollshow: wrote " + file.string() + " (";
    ASSERT_EQ(said.rfind(wrote, 0), 0u) << said;
    const std::string warning = said.substr(said.find('\n') + 1);
    EXPECT_EQ(warning, c.fault.empty() ? ""
                                       : "scrollshow: --export-dos: " + file.filename().string() +
                                             " is not a DOS name (at most 8 characters, a dot and "
                                             "3): " +
                                             c.fault +
                                             "; a name such as MYSHOW.EXE can be typed in DOS as "
                                             "it is written\n");
  }
}

// A DOS name that DOS does not start as a program, or that says another kind of program, is
// written all the same and warned of.
TEST_F(ExeExport, ANameWithoutExtensionOrEndingInComIsWrittenAndWarnedOf) {
  const struct {
    std::string file, warning;
  } cases[] = {
      {"SHOW",
       "SHOW has no extension: DOS starts a program only by a name that ends in .EXE, .COM or "
       ".BAT; name it SHOW.EXE"},
      {"show.com",
       "show.com ends in .COM, but the file is an EXE (DOS goes by its header and runs it all the "
       "same, but the name says another kind of program); name it show.EXE"},
      {"SHOW.BAT", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path file = work_ / c.file;
    const fs::path err = work_ / "err.txt";
    const std::string command = std::string(BUILD_DIR) + "/scrollshow --export-dos " +
                                quoted(file.string()) + " 2>" + err.string();
    EXPECT_EQ(run(command), 0);
    EXPECT_EQ(fs::file_size(file), fs::file_size(fs::path(BUILD_DIR) / "dos-programs/SCROLL.EXE"));
    const std::string said = read_file(err);
    const std::string warning = said.substr(said.find('\n') + 1);
    EXPECT_EQ(warning, c.warning.empty() ? "" : "scrollshow: --export-dos: " + c.warning + "\n");
  }
}

// An executable that is not one of this program's: named, and left as it was.
TEST(ExeExportFaults, AreNamedAndChangeNothing) {
  const std::string zoomshow = read_file(fs::path(BUILD_DIR) / "dos-programs/ZOOMSHOW.EXE");
  const std::vector<uint8_t> image(scrollshow::kInitialisedBytes, 7);
  struct Case {
    const char* name;
    std::string exe;
    size_t image_bytes;
    size_t image_size;
    std::string fault;
  };
  std::string cut = zoomshow;
  cut.resize(cut.size() - 100);
  const Case cases[] = {
      {"not an executable", "#!/bin/sh\n", 10, 10, "not a DOS executable"},
      {"cut short", cut, 100, 100, "its header does not describe the file"},
      {"another program's image", zoomshow, image.size(), sizeof(scrollshow::ShowImage), "image"},
      {"an image of another size", zoomshow, zoomshow::kInitialisedBytes,
       sizeof(zoomshow::ZoomImage) + 16, "its image is not of"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string exe = c.exe;
    const std::string fault = dos_tools::replace_image(
        exe, image.data(), std::min(c.image_bytes, image.size()), c.image_size);
    EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    EXPECT_TRUE(exe == c.exe);
  }
}

}  // namespace
