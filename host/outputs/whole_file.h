// Files that appear under their final name only when complete: each is written under a
// temporary name beside it and renamed, so that an interrupted run or a full disk never leaves a
// partial file where a reader looks for a whole one.
#pragma once

#include <cstddef>
#include <string>

namespace host {

// The name a file is written under until it is complete.
std::string temporary_name(const std::string& path);

// Writes size bytes to path by way of its temporary name. Empty on success; otherwise the
// message ("cannot create PATH: reason" or "cannot write PATH: reason"), and nothing is left.
std::string write_whole_file(const std::string& path, const void* bytes, size_t size);

// Whether write_whole_file could create path, checked by creating and removing its temporary
// file: empty when it could, otherwise the message.
std::string check_creatable(const std::string& path);

// Whether two paths name one file, however they are spelled (./a and a, through a symbolic
// link, a hard link of an existing file): two outputs there would overwrite each other.
bool names_same_file(const std::string& a, const std::string& b);

// The file that an output written under a temporary name is renamed onto (the video): path's
// file behind its symbolic links, as for every other output. Empty, with error, for a name of a
// descriptor, a pipe or a device, which no rename may replace, and for a write-protected file.
std::string seekable_target(const std::string& path, std::string& error);

}  // namespace host
