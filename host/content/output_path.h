// What an output's name stands for, and writing a whole file under it, for every program that
// writes files (the runs' outputs, the exports, show-import). Three rules hold for all of them:
// a name of an open descriptor (/dev/stdout, /dev/fd/3) is written through that descriptor as
// the shell opened it, appending where it appends; nothing is ever renamed onto such a name or
// onto a pipe or a device; and a file that its mode protects from writing is refused, as a
// shell's `>` refuses it.
#pragma once

#include <cstddef>
#include <string>

namespace content_tools {

// The descriptor that a name stands for: 0, 1 and 2 for /dev/stdin, /dev/stdout and
// /dev/stderr, N for /dev/fd/N and /proc/self/fd/N (and this process's /proc/PID/fd/N); -1 for
// any other name.
int named_descriptor(const std::string& path);

// A copy of descriptor n for writing, sharing its offset and its appending; -1 with errno set
// (EBADF when it is not open for writing).
int duplicate_for_writing(int n);

// The file that a name stands for, through symbolic links, for writers that rename a finished
// file into place: renamed over the link, it would take the link's place. A descriptor's name,
// a device, a pipe or a directory is kept as named.
std::string file_behind(const std::string& path);

// 0 when an existing regular file may be written over, else the reason (EACCES, EROFS): the
// permission of the user, and for root, who passes every permission check, the mode's write
// bits, so that a file made read-only (chmod 444) is kept for every user. A missing file, or
// one that is not a regular file, gives 0.
int write_protection(const std::string& file);

// Whether a whole-file write failed while creating (false: while writing), and why.
struct OutputFault {
  bool at_create = false;
  int error = 0;  // 0: written
};

// Writes size bytes to path as a whole: through the descriptor a descriptor's name stands for,
// straight into a pipe or a device, and otherwise under path's file + ".tmp", renamed over it
// when complete (a symbolic link stays, the file it names is replaced), so that no half-written
// file ever stands under the name. Nothing is left when it fails.
OutputFault write_output_file(const std::string& path, const void* bytes, size_t size);

// Whether write_output_file could write path: empty fault when it could (its temporary file is
// created and removed again).
OutputFault check_output_file(const std::string& path);

}  // namespace content_tools
