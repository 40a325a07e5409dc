// libFuzzer target: the content readers of both shows on arbitrary and mutated content files.
//
// Input: byte 0 picks one file of the shipped content (scrollshow's or zoomshow's); the bytes
// after it replace that file in memory, and the show's reader loads the files. It must end either
// in faults that each name a file, one of them the file replaced, or in a valid image; anything
// else (a crash, a sanitizer finding, an exception) stops the fuzzer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "scrollshow/show_image.h"
#include "host/content/scrollshow/scrollshow_content.h"
#include "host/content/zoomshow/zoomshow_content.h"
#include "zoomshow/image.h"

namespace {

using content_tools::ContentFiles;
using content_tools::LoadedContent;
using content_tools::ShowFormat;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "content_packer_fuzz: %s\n", what.c_str());
  std::abort();
}

ContentFiles shipped(const ShowFormat& format, const char* dir) {
  ContentFiles files;
  content_tools::ContentFaults faults;
  if (!files.read_directory(dir, format.file_names, faults)) fail(faults[0].message());
  return files;
}

// Every file of both shows, with the show it belongs to.
struct Picked {
  const ShowFormat* format;
  const std::string* name;
};

std::vector<Picked> all_files() {
  std::vector<Picked> files;
  for (const ShowFormat* format : {&scrollshow_tools::kShowFormat, &zoomshow_tools::kShowFormat}) {
    for (const std::string& name : format->file_names) files.push_back({format, &name});
  }
  return files;
}

void check_faults(const LoadedContent& loaded, const std::string& file) {
  bool named = false;
  for (const content_tools::ContentFault& fault : loaded.faults) {
    if (fault.file.empty() || fault.fault.empty()) fail("a fault without a file or a text");
    named = named || fault.file.ends_with(file);
  }
  if (!named) fail("no fault names " + file + ": \"" + loaded.faults[0].message() + "\"");
  if (!loaded.image_bytes.empty()) fail("an image made in spite of a fault");
}

void check_scrollshow(const LoadedContent& loaded) {
  if (loaded.image_bytes.size() != scrollshow::kInitialisedBytes) {
    fail("scrollshow image of " + std::to_string(loaded.image_bytes.size()) + " bytes");
  }
  const auto* description = reinterpret_cast<const scrollshow::ShowDescription*>(
      loaded.image_bytes.data() + offsetof(scrollshow::ShowImage, description));
  if (std::memchr(description->end_message, '$', scrollshow::kEndMessageBytes) == nullptr) {
    fail("scrollshow image whose end message has no \"$\"");
  }
}

void check_zoomshow(const LoadedContent& loaded) {
  if (loaded.image_bytes.size() != zoomshow::kInitialisedBytes) {
    fail("zoomshow image of " + std::to_string(loaded.image_bytes.size()) + " bytes");
  }
  const auto* image = reinterpret_cast<const zoomshow::ZoomImage*>(loaded.image_bytes.data());
  if (image->palette[0] != 0 || image->palette[1] != 0 || image->palette[2] != 0) {
    fail("zoomshow image whose colour 0 is not black");
  }
  if (image->CreditsText[sizeof image->CreditsText - 1] != '$') {
    fail("zoomshow image whose credits do not end in \"$\"");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<Picked> kFiles = all_files();
  static const ContentFiles kScrollshow =
      shipped(scrollshow_tools::kShowFormat, SCROLLSHOW_CONTENT_DIR);
  static const ContentFiles kZoomshow = shipped(zoomshow_tools::kShowFormat, ZOOMSHOW_CONTENT_DIR);
  if (size == 0) return -1;
  const Picked& picked = kFiles[data[0] % kFiles.size()];
  const bool scroll = picked.format == &scrollshow_tools::kShowFormat;
  ContentFiles files = scroll ? kScrollshow : kZoomshow;
  files.add(*picked.name, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  const LoadedContent loaded = picked.format->load(files);
  if (!loaded.faults.empty()) {
    check_faults(loaded, *picked.name);
  } else if (scroll) {
    check_scrollshow(loaded);
  } else {
    check_zoomshow(loaded);
  }
  return 0;
}
