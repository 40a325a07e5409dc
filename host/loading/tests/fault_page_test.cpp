// The page of faults that --watch shows while the content is refused: what it says, row by row.
#include "host/loading/fault_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

// The characters of a row, without the blanks at its end.
std::string row_text(const FaultPage& page, int row) {
  std::string text;
  for (int column = 0; column < 80; ++column) {
    text += static_cast<char>(page.cells()[(row * 80 + column) * 2]);
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

content_tools::ContentFaults faults_in(const std::string& dir, int count) {
  content_tools::ContentFaults faults;
  for (int i = 1; i <= count; ++i) {
    faults.push_back({dir + "/show.txt", i, "", "fault " + std::to_string(i)});
  }
  return faults;
}

TEST(FaultPage, NamesEachFileWithinTheDirectoryAndWhatHappensNext) {
  content_tools::ContentFaults faults = faults_in("my-show", 1);
  faults.push_back({"my-show/credits.txt", 5, "column 31",
                    "character U+20AC is not in code page 437, and more words to fill the line"});
  const FaultPage page("zoomshow", "my-show", faults, {});
  EXPECT_EQ(row_text(page, 0), " zoomshow: the content of my-show is refused");
  EXPECT_EQ(page.cells()[1], 0x4F);  // the title row white on red
  EXPECT_EQ(row_text(page, 2), "show.txt:1: fault 1");
  EXPECT_EQ(row_text(page, 3),
            "credits.txt:5: column 31: character U+20AC is not in code page 437, and more");
  EXPECT_EQ(row_text(page, 4), "    words to fill the line");
  EXPECT_EQ(row_text(page, 24), "The show starts again when a file of the directory is saved.");
  EXPECT_EQ(page.program().image_bytes, 4000u);
}

// A directory too long for the title row keeps its end, where its own name is.
TEST(FaultPage, ALongDirectoryIsCutAtItsStart) {
  const std::string dir = "/home/someone/shows/" + std::string(60, 'x') + "/my-show";
  const FaultPage page("scrollshow-demo", dir, faults_in(dir, 1), {});
  const std::string title = row_text(page, 0);
  EXPECT_EQ(title.size(), 80u) << title;
  EXPECT_EQ(title.substr(0, 36), " scrollshow-demo: the content of ...") << title;
  EXPECT_TRUE(title.ends_with("xxx/my-show is refused")) << title;
  EXPECT_EQ(row_text(page, 2), "show.txt:1: fault 1");
}

TEST(FaultPage, MoreFaultsThanRowsAreCounted) {
  const FaultPage page("scrollshow", "d", faults_in("d", 40), {});
  EXPECT_EQ(row_text(page, 22), "show.txt:21: fault 21");
  EXPECT_EQ(row_text(page, 23), "... and 19 more, on stderr");
}

TEST(FaultPage, WithoutFaultsTheErrorLinesAreShown) {
  const FaultPage page("scrollshow", "d", {},
                       {"scrollshow: --content: this program reads no content"});
  EXPECT_EQ(row_text(page, 2), "scrollshow: --content: this program reads no content");
}

}  // namespace
}  // namespace host
