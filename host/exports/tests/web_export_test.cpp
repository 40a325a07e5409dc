// --export-web and --export-html of a show executable copied beside a site template of its own:
// the show's page with its name and module filled in, its image as --content loads it, the
// page's files and the program's module, or the one-file page with the name and the deflated
// image in it; a missing template is one line and status 6.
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

#include <zlib.h>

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
    write(bin / "web-site/one-file" / (std::string(module) + ".html"),
          std::string("<title>@SHOW@</title><p>") + module + "</p><p>@SHOW@</p><img>@IMAGE@</img>");
  }
}

// The bytes of base64 text, which must be whole groups of its 64 digits.
std::string from_base64(const std::string& text) {
  static const std::string kDigits =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    if (c == '=') break;
    const size_t digit = kDigits.find(c);
    if (digit == std::string::npos) return "not base64";
    bits = (bits << 6) | static_cast<unsigned>(digit);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return bytes;
}

// zlib data inflated, as the page's DecompressionStream("deflate") inflates it; empty if it is
// not zlib data or does not inflate to exactly size bytes.
std::string inflated(const std::string& deflated, size_t size) {
  std::string bytes(size + 1, '\0');
  uLongf length = bytes.size();
  if (uncompress(reinterpret_cast<Bytef*>(bytes.data()), &length,
                 reinterpret_cast<const Bytef*>(deflated.data()), deflated.size()) != Z_OK ||
      length != size) {
    return "";
  }
  bytes.resize(length);
  return bytes;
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

// A directory of the user's: one that holds other files is refused unless --force, and then
// keeps them; an earlier site is written over; a symbolic link in it is replaced, never followed
// out; an export that would overwrite another is refused before anything is written.
TEST_F(WebExport, KeepsWhatTheUsersDirectoryHolds) {
  const fs::path bin = dir / "bin";
  fs::create_directories(bin / "dos-programs");
  const fs::path exe = bin / fs::path(ZOOMSHOW).filename();
  fs::copy_file(ZOOMSHOW, exe);
  fs::copy_file(fs::path(ZOOMSHOW).parent_path() / "dos-programs/ZOOMSHOW.EXE",
                bin / "dos-programs/ZOOMSHOW.EXE");
  write_template(bin);
  const fs::path mine = dir / "mine";
  write(mine / "notes.txt", "my notes");
  write(mine / "show.js", "my own script");
  const Outcome refused = run(exe.string() + " --export-web " + mine.string(), dir / "errors");
  EXPECT_EQ(refused.status, 6);
  EXPECT_NE(refused.errors.find(mine.string() + " holds files and no earlier site"),
            std::string::npos)
      << refused.errors;
  EXPECT_EQ(read(mine / "show.js"), "my own script");
  EXPECT_FALSE(fs::exists(mine / "zoomshow.html"));
  EXPECT_EQ(std::distance(fs::directory_iterator(mine), fs::directory_iterator()), 2);

  const Outcome forced =
      run(exe.string() + " --export-web " + mine.string() + " --force", dir / "errors");
  EXPECT_EQ(forced.status, 0) << forced.errors;
  EXPECT_EQ(read(mine / "notes.txt"), "my notes");
  EXPECT_EQ(read(mine / "show.js"), "// the page");
  EXPECT_TRUE(fs::exists(mine / "zoomshow.html"));

  // An earlier site, into which a link to a file outside was put.
  const fs::path site = dir / "site";
  ASSERT_EQ(run(exe.string() + " --export-web " + site.string(), dir / "errors").status, 0);
  write(dir / "outside.txt", "outside");
  fs::remove(site / "show.js");
  fs::create_symlink("../outside.txt", site / "show.js");
  const Outcome again = run(exe.string() + " --export-web " + site.string() + "/", dir / "errors");
  EXPECT_EQ(again.status, 0) << again.errors;
  EXPECT_EQ(read(dir / "outside.txt"), "outside");
  EXPECT_FALSE(fs::is_symlink(site / "show.js"));
  EXPECT_EQ(read(site / "show.js"), "// the page");
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    EXPECT_EQ(entry.path().filename().string().find(".export-"), std::string::npos) << entry.path();
  }

  const fs::path s4 = dir / "s4";
  const Outcome clash = run(exe.string() + " --export-web " + s4.string() + " --export-dos " +
                                (s4 / "zoomshow.html").string(),
                            dir / "errors");
  EXPECT_EQ(clash.status, 2);
  EXPECT_NE(clash.errors.find("--export-web " + (s4 / "zoomshow.html").string() +
                              " and --export-dos " + (s4 / "zoomshow.html").string() +
                              " name the same file"),
            std::string::npos)
      << clash.errors;
  EXPECT_FALSE(fs::exists(s4));
}

// The one file: the program's one-file page with the show's name in each place and its image,
// deflated, in base64; written through a descriptor as given; a missing one-file page is one
// line and status 6.
TEST_F(WebExport, WritesTheOneFilePageWithTheShowsNameAndImage) {
  const struct {
    const char* executable;
    const char* arguments;
    const char* show;
    const char* module;
  } cases[] = {
      {SCROLLSHOW, "--content " SCROLLSHOW_DEMO_CONTENT_DIR, "scrollshow", "scrollshow"},
      {SCROLLSHOW_DEMO, "", "scrollshow-demo", "scrollshow"},
      {ZOOMSHOW, "", "zoomshow", "zoomshow"},
  };
  const std::string demo_image(reinterpret_cast<const char*>(kProgram.image), kProgram.image_bytes);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.show);
    const fs::path bin = dir / c.show / "bin";
    fs::create_directories(bin);
    const fs::path exe = bin / fs::path(c.executable).filename();
    fs::copy_file(c.executable, exe);
    write_template(bin);
    const fs::path out = dir / c.show / "one file.html";
    const std::string command = exe.string() + " " + c.arguments + " --export-html '" +
                                out.string() + "'";
    const Outcome exported = run(command, dir / c.show / "errors");
    ASSERT_EQ(exported.status, 0) << exported.errors;
    EXPECT_EQ(exported.errors, std::string(c.show) + ": wrote " + out.string() + " (" +
                                   std::to_string(fs::file_size(out)) +
                                   " bytes), the show in one page\n");
    const std::string page = read(out);
    const std::string head = std::string("<title>") + c.show + "</title><p>" + c.module +
                             "</p><p>" + c.show + "</p><img>";
    ASSERT_EQ(page.substr(0, head.size()), head);
    const size_t end = page.rfind("</img>");
    ASSERT_EQ(end, page.size() - 6);
    // The image that --export-web writes beside its page (checked above), deflated here.
    const fs::path site = dir / c.show / "site";
    ASSERT_EQ(run(exe.string() + " " + c.arguments + " --export-web " + site.string(),
                  dir / c.show / "errors").status, 0);
    const std::string image = read(site / (std::string(c.show) + ".image"));
    if (std::string(c.module) == "scrollshow") {
      EXPECT_TRUE(image == demo_image);
    }
    const std::string deflated = from_base64(page.substr(head.size(), end - head.size()));
    EXPECT_TRUE(inflated(deflated, image.size()) == image) << "the image differs";
    EXPECT_LT(deflated.size(), image.size() / 3);

    // Through the descriptor a user names: the same page, nothing renamed onto it.
    const Outcome piped = run("{ " + exe.string() + " " + c.arguments +
                                  " --export-html /dev/stdout | cat >'" +
                                  (dir / c.show / "piped").string() + "'; }",
                              dir / c.show / "errors");
    EXPECT_EQ(piped.errors, std::string(c.show) + ": wrote /dev/stdout (" +
                                std::to_string(page.size()) + " bytes), the show in one page\n");
    EXPECT_TRUE(read(dir / c.show / "piped") == page) << "the page written to /dev/stdout differs";

    fs::remove_all(bin / "web-site" / "one-file");
    const Outcome refused = run(command, dir / c.show / "errors");
    EXPECT_EQ(refused.status, 6);
    EXPECT_EQ(refused.errors, std::string(c.show) + ": --export-html: the one-file page " +
                                  (bin / "web-site/one-file" / (std::string(c.module) + ".html")).string() +
                                  " is missing; ./build-web.sh makes it\n");
  }
}

}  // namespace
