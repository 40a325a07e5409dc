// --export-web of a show executable copied beside a site template of its own: the show's page
// with its name and module filled in, its image as --content loads it, the page's files and the
// program's module; a missing template is one line and status 6.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "machine/program_info.h"

// The built-in image of scrollshow-demo, which --content content/scrollshow-demo loads too.
extern const machine::ProgramInfo kProgram;

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

struct Outcome {
  int status;
  std::string errors;
};

Outcome run(const std::string& command, const fs::path& errors) {
  const int status = std::system((command + " >/dev/null 2>" + errors.string()).c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(errors)};
}

// A site template of its own beside bin/, as ./build-web.sh lays it out.
void write_template(const fs::path& bin) {
  write(bin / "web-site/page/show.html", "<html data-show=\"@SHOW@\" data-module=\"@MODULE@\">");
  write(bin / "web-site/page/show.js", "// the page");
  for (const char* module : {"scrollshow", "zoomshow"}) {
    write(bin / "web-site/modules" / (std::string(module) + ".js"), module);
    write(bin / "web-site/modules" / (std::string(module) + ".wasm"), module);
  }
}

// A directory of each test's own, which concurrent runs of the suite do not share.
class WebExport : public ::testing::Test {
 protected:
  WebExport() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("web_export_" + std::to_string(getpid()) + "_" + test->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~WebExport() override { fs::remove_all(dir); }

  fs::path dir;
};

TEST_F(WebExport, WritesTheShowsPageImageAndModuleFromTheTemplate) {
  const struct {
    const char* executable;
    const char* arguments;
    const char* page;
    const char* module;
    bool demo_image;
  } cases[] = {
      {SCROLLSHOW, "--content " SCROLLSHOW_DEMO_CONTENT_DIR, "scrollshow", "scrollshow", true},
      {SCROLLSHOW_DEMO, "", "scrollshow-demo", "scrollshow", true},
      {ZOOMSHOW, "", "zoomshow", "zoomshow", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    const fs::path bin = dir / c.page / "bin";
    fs::create_directories(bin);
    const fs::path exe = bin / fs::path(c.executable).filename();
    fs::copy_file(c.executable, exe);
    write_template(bin);
    const fs::path out = dir / c.page / "site";
    const std::string command = exe.string() + " " + c.arguments + " --export-web " + out.string();
    const Outcome exported = run(command, dir / c.page / "errors");
    ASSERT_EQ(exported.status, 0) << exported.errors;
    EXPECT_EQ(read(out / (std::string(c.page) + ".html")),
              "<html data-show=\"" + std::string(c.page) + "\" data-module=\"" + c.module + "\">");
    EXPECT_EQ(read(out / "show.js"), "// the page");
    EXPECT_EQ(read(out / (std::string(c.module) + ".wasm")), c.module);
    EXPECT_FALSE(fs::exists(out / "show.html"));
    const std::string image = read(out / (std::string(c.page) + ".image"));
    if (c.demo_image) {
      EXPECT_EQ(image, std::string(reinterpret_cast<const char*>(kProgram.image),
                                   kProgram.image_bytes));
    } else {
      EXPECT_GT(image.size(), 1000u);
    }

    fs::remove_all(bin / "web-site");
    const Outcome refused = run(command, dir / c.page / "errors");
    EXPECT_EQ(refused.status, 6);
    EXPECT_NE(refused.errors.find("--export-web: the site template " + (bin / "web-site").string() +
                                  " is missing"),
              std::string::npos)
        << refused.errors;
    EXPECT_EQ(std::count(refused.errors.begin(), refused.errors.end(), '\n'), 1);
  }
}

// Both exports at once, the DOS program into the site's new directory: all is written.
TEST_F(WebExport, TakesTheDosProgramIntoTheSitesNewDirectory) {
  const fs::path bin = dir / "bin";
  fs::create_directories(bin / "dos-programs");
  const fs::path exe = bin / fs::path(ZOOMSHOW).filename();
  fs::copy_file(ZOOMSHOW, exe);
  const fs::path dos_program = fs::path(ZOOMSHOW).parent_path() / "dos-programs/ZOOMSHOW.EXE";
  fs::copy_file(dos_program, bin / "dos-programs/ZOOMSHOW.EXE");
  write_template(bin);
  const fs::path site = dir / "new site";
  const Outcome exported = run(exe.string() + " --export-web '" + site.string() +
                                   "' --export-dos '" + (site / "ZOOM.EXE").string() + "'",
                               dir / "errors");
  EXPECT_EQ(exported.status, 0) << exported.errors;
  EXPECT_TRUE(fs::exists(site / "zoomshow.html"));
  // The built-in show's executable is the DOS program as the build made it.
  EXPECT_TRUE(read(site / "ZOOM.EXE") == read(dos_program));
}

}  // namespace
