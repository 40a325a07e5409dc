// libFuzzer target: the content packers of both shows on arbitrary and mutated content files.
//
// Input: byte 0 picks one file of the shipped content (scrollshow's or zoomshow's); the bytes
// after it replace that file in a private copy of the content directory, and the show's packer
// reads the directory. It must end either in a clear error, one that names the file it found
// at fault, or in a valid image; anything else (a crash, a sanitizer finding, another kind of
// exception) stops the fuzzer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "scrollshow/show_image.h"
#include "tools/scrollshow/show_content.h"
#include "tools/zoomshow/content_error.h"
#include "tools/zoomshow/content_pack.h"
#include "zoomshow/image.h"

namespace {

namespace fs = std::filesystem;

enum class Show : uint8_t { scrollshow, zoomshow };

struct ContentFile {
  Show show;
  const char* name;
};

constexpr ContentFile kFiles[] = {
    {Show::scrollshow, "show.txt"},
    {Show::scrollshow, "picture.png"},
    {Show::scrollshow, "font.png"},
    {Show::scrollshow, "end_screen.txt"},
    {Show::scrollshow, "end_screen_attributes.txt"},
    {Show::zoomshow, "palette.png"},
    {Show::zoomshow, "stamp.png"},
    {Show::zoomshow, "stamp-places.txt"},
    {Show::zoomshow, "first-zoom.png"},
    {Show::zoomshow, "second-zoom.png"},
    {Show::zoomshow, "rising.png"},
    {Show::zoomshow, "frame1.png"},
    {Show::zoomshow, "sample.wav"},
    {Show::zoomshow, "credits.txt"},
};
constexpr size_t kFileCount = sizeof kFiles / sizeof kFiles[0];

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "content_packer_fuzz: %s\n", what.c_str());
  std::abort();
}

// A private copy of both content directories, removed when the fuzzer ends.
struct Workspace {
  fs::path root;
  fs::path scrollshow;
  fs::path zoomshow;
};

Workspace& workspace() {
  static Workspace space;
  return space;
}

void remove_workspace() {
  std::error_code ignored;
  fs::remove_all(workspace().root, ignored);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) fail("cannot write " + path.string());
}

void check_scrollshow(const std::string& dir, const std::string& file) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!scrollshow_tools::load_show_content(dir, bytes, error)) {
    if (error.find(file) == std::string::npos) {
      fail("scrollshow error does not name " + file + ": \"" + error + "\"");
    }
    return;
  }
  if (bytes.size() != scrollshow::kInitialisedBytes) {
    fail("scrollshow image of " + std::to_string(bytes.size()) + " bytes");
  }
  const auto* description = reinterpret_cast<const scrollshow::ShowDescription*>(
      bytes.data() + offsetof(scrollshow::ShowImage, description));
  if (std::memchr(description->end_message, '$', scrollshow::kEndMessageBytes) == nullptr) {
    fail("scrollshow image whose end message has no \"$\"");
  }
}

void check_zoomshow(const std::string& dir, const std::string& file) {
  auto image = std::make_unique<zoomshow::ZoomImage>();
  try {
    zoomshow_tools::pack(dir, *image);
  } catch (const zoomshow_tools::ContentError& e) {
    if (std::string(e.what()).find(file) == std::string::npos) {
      fail("zoomshow error does not name " + file + ": \"" + e.what() + "\"");
    }
    return;
  } catch (const std::exception& e) {
    fail(std::string("zoomshow packer ended in ") + e.what() + " instead of a content error");
  }
  if (image->palette[0] != 0 || image->palette[1] != 0 || image->palette[2] != 0) {
    fail("zoomshow image whose colour 0 is not black");
  }
  if (image->CreditsText[sizeof image->CreditsText - 1] != '$') {
    fail("zoomshow image whose credits do not end in \"$\"");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Workspace& space = workspace();
  char pattern[] = "/tmp/content_packer_fuzz.XXXXXX";
  if (mkdtemp(pattern) == nullptr) fail("cannot make a temporary directory");
  space.root = pattern;
  space.scrollshow = space.root / "scrollshow";
  space.zoomshow = space.root / "zoomshow";
  std::atexit(remove_workspace);
  fs::copy(SCROLLSHOW_CONTENT_DIR, space.scrollshow, fs::copy_options::recursive);
  fs::copy(ZOOMSHOW_CONTENT_DIR, space.zoomshow, fs::copy_options::recursive);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return -1;
  const ContentFile& file = kFiles[data[0] % kFileCount];
  const Workspace& space = workspace();
  const fs::path dir = file.show == Show::scrollshow ? space.scrollshow : space.zoomshow;
  const fs::path path = dir / file.name;
  const std::string original = read_file(path);
  write_file(path, data + 1, size - 1);
  if (file.show == Show::scrollshow) {
    check_scrollshow(dir.string(), file.name);
  } else {
    check_zoomshow(dir.string(), file.name);
  }
  write_file(path, reinterpret_cast<const uint8_t*>(original.data()), original.size());
  return 0;
}
