#include "host/outputs/whole_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace host {
namespace {

namespace fs = std::filesystem;

class WholeFile : public ::testing::Test {
 protected:
  WholeFile() { fs::create_directories(dir); }
  ~WholeFile() override { fs::remove_all(dir); }

  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir)) found.push_back(entry.path().filename());
    std::sort(found.begin(), found.end());
    return found;
  }

  fs::path dir = fs::temp_directory_path() / ("whole_file_test_" + std::to_string(getpid()));
};

TEST_F(WholeFile, AppearsUnderItsNameOnlyWhenWritten) {
  const std::string path = (dir / "a.png").string();
  ASSERT_EQ(check_creatable(path), "");
  EXPECT_TRUE(names().empty());  // the check leaves nothing
  std::ofstream(path) << "an older, longer file";
  ASSERT_EQ(write_whole_file(path, "new", 3), "");
  EXPECT_EQ(names(), std::vector<std::string>{"a.png"});
  std::ifstream file(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "new");
}

TEST_F(WholeFile, FailuresNameTheFileAndTheReasonAndLeaveNothing) {
  fs::create_directory(dir / "sub");
  struct Case {
    std::string path;
    std::string check;  // check_creatable's message
    std::string write;  // write_whole_file's
  };
  const std::string missing = (dir / "missing" / "a.png").string();
  const std::string sub = (dir / "sub").string();
  const std::string sub_slash = sub + "/";
  const Case cases[] = {
      {missing, "cannot create " + missing + ": No such file or directory",
       "cannot create " + missing + ": No such file or directory"},
      {sub, "cannot create " + sub + ": Is a directory",
       "cannot write " + sub + ": Is a directory"},
      {sub_slash, "cannot create " + sub_slash + ": Is a directory",
       "cannot write " + sub_slash + ": Is a directory"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(check_creatable(c.path), c.check);
    EXPECT_EQ(write_whole_file(c.path, "x", 1), c.write);
    EXPECT_EQ(names(), std::vector<std::string>{"sub"}) << c.path;
    EXPECT_TRUE(fs::is_empty(dir / "sub"));
  }
}

// A pipe or a device under the name (/dev/stdout, /dev/null) gets the bytes and stays what it
// is: a file renamed over it would take the place of the system's device.
TEST_F(WholeFile, APipeUnderTheNameIsWrittenAndKept) {
  const std::string path = (dir / "pipe").string();
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // Opened first, without waiting, so that the writer finds a reader and does not block.
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(check_creatable(path), "");
  EXPECT_EQ(write_whole_file(path, "frame", 5), "");
  char got[16] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 5);
  ::close(reader);
  EXPECT_STREQ(got, "frame");
  EXPECT_TRUE(fs::is_fifo(path));
  EXPECT_EQ(names(), std::vector<std::string>{"pipe"});
}

// A symbolic link (/dev/stdout is one) is followed: the file it points at is written and the
// link stays, where a file renamed over it would put a plain file in the link's place.
TEST_F(WholeFile, ASymbolicLinkIsFollowedAndKept) {
  fs::create_directory(dir / "real");
  const fs::path target = dir / "real" / "shot.png";
  std::ofstream(target) << "older";
  const fs::path link = dir / "link.png";
  fs::create_symlink(target, link);
  EXPECT_EQ(check_creatable(link.string()), "");
  ASSERT_EQ(write_whole_file(link.string(), "new", 3), "");
  EXPECT_TRUE(fs::is_symlink(link));
  std::ifstream file(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "new");
  EXPECT_EQ(names(), (std::vector<std::string>{"link.png", "real"}));
}

}  // namespace
}  // namespace host
