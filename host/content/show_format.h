// What a show's content is to every caller: the files it is made of and the reader that checks
// them and makes the program image's initial bytes. Each show defines one (scrollshow_tools::
// kShowFormat, zoomshow_tools::kShowFormat); the packers, --content and the exports use it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/content/content_fault.h"
#include "host/content/content_files.h"

namespace content_tools {

// The image's initial bytes, or the faults that kept them from being made (then image_bytes is
// empty): every file is checked, each up to its first fault.
struct LoadedContent {
  std::vector<uint8_t> image_bytes;
  ContentFaults faults;
  // Content that is accepted because the program guards it, but that does not do what it says
  // (a cycle that is never added, say): the packer, --content and the studio tell each.
  ContentFaults warnings;
};

// The other program's content, known by its files: given to this program, it is told apart
// from content that is merely incomplete.
struct OtherContent {
  const char* show;
  std::vector<std::string> file_names;
};

struct ShowFormat {
  const char* show;                     // "scrollshow", as messages name the content
  std::vector<std::string> file_names;  // the files of a content directory
  LoadedContent (*load)(const ContentFiles& files);
  OtherContent other;
};

// Loads files with format's reader; refused files that hold all of the other program's files
// and fewer than half of this one's get a last fault that names the program to run them with.
LoadedContent load_files(const ShowFormat& format, const ContentFiles& files);

// Reads format's files from directory and loads them (load_files).
LoadedContent load_directory(const ShowFormat& format, const std::string& directory);

// The lines every caller prints for loaded: each fault as "SHOW content: FILE:LINE: ...", and,
// when there is none, each warning as "SHOW content: warning: FILE:LINE: ...".
std::vector<std::string> fault_lines(const ShowFormat& format, const LoadedContent& loaded);
std::vector<std::string> warning_lines(const ShowFormat& format, const LoadedContent& loaded);

}  // namespace content_tools
