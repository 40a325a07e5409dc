/*
 * Reads content files into memory within limits on kind and size, and keeps for each name either
 * its bytes or the reason there are none. read_input_file opens the path, judges the open
 * descriptor and hands it to read_open_input, which loops to the end or the limit. ContentFiles
 * fills two maps, bytes_ and unreadable_; whatever writes a name to one erases it from the other,
 * so find() has a single answer. read_directory stores a file's failure without reporting it, and
 * find() reports it when that file is asked for.
 */
#include "host/content/content_files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace content_tools {
namespace {

std::string too_large_fault(uint64_t size, uint64_t limit = kLargestContentFile) {
  return "is " + std::to_string(size) + " bytes, more than the " + std::to_string(limit) +
         (limit == kLargestContentFile ? " a content file may hold" : " that can be read");
}

}  // namespace

bool read_input_file(const std::string& path, uint64_t limit, InputKinds kinds,
                     std::string& bytes, std::string& fault) {
  // Without waiting: a FIFO's open would wait for a writer that may never come.
  struct Descriptor {
    int fd;
    // Closes at every return below, after the fault text is built, so close() cannot disturb the
    // errno that the text needs.
    ~Descriptor() {
      if (fd >= 0) ::close(fd);
    }
  } const input{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  const int fd = input.fd;
  if (fd < 0) {
    fault = cannot_open_fault(errno);
    return false;
  }
  // The kind and size come from the open descriptor, not the path, so they still hold if the path
  // is replaced meanwhile.
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    fault = cannot_open_fault(errno);
    return false;
  }
  const bool pipe = S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
  if (S_ISDIR(status.st_mode)) {
    fault = "is a directory, not a file";
    return false;
  }
  if (!S_ISREG(status.st_mode) && !(pipe && kinds == InputKinds::files_and_pipes)) {
    fault = pipe ? "is a pipe, not a file"
                 : S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) ? "is a device, not a file"
                                                                       : "is not a regular file";
    return false;
  }
  // Spares reading a file that is too large; read_open_input counts again, which covers a file
  // that grows after this.
  if (static_cast<uint64_t>(status.st_size) > limit) {
    fault = too_large_fault(static_cast<uint64_t>(status.st_size), limit);
    return false;
  }
  return read_open_input(fd, pipe, limit, bytes, fault);
}

bool read_open_input(int fd, bool pipe, uint64_t limit, std::string& bytes, std::string& fault) {
  bytes.clear();
  char buffer[1 << 16];
  for (;;) {
    if (pipe) {
      // Waits for the writer, but any signal ends the wait (poll is never restarted).
      pollfd ready{fd, POLLIN, 0};
      if (::poll(&ready, 1, -1) < 0) {
        fault = std::string("cannot be read (") + std::strerror(errno) + ")";
        return false;
      }
    }
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    // Data that poll announced on a non-blocking pipe can be gone by the time of the read, so
    // EAGAIN goes back to waiting. For a regular file either error ends the reading.
    if (count < 0 && (errno == EAGAIN || errno == EINTR) && pipe) continue;
    if (count < 0) {
      fault = std::string("cannot be read (") + std::strerror(errno) + ")";
      return false;
    }
    if (count == 0) break;
    bytes.append(buffer, static_cast<size_t>(count));
    // Tested after the append, so bytes can pass limit by up to one buffer (65536 bytes) before
    // the refusal. Exactly limit bytes are accepted.
    if (bytes.size() > limit) {
      fault = "holds more than the " + std::to_string(limit) + " bytes a file may hold here";
      return false;
    }
  }
  return true;
}

namespace {

// The file's bytes, or the fault that kept them from being read: a regular file, at most 16 MiB.
bool read_whole(const std::string& path, std::string& bytes, std::string& fault) {
  return read_input_file(path, kLargestContentFile, InputKinds::files, bytes, fault);
}

}  // namespace

bool read_content_file(const std::string& path, std::string& bytes, ContentFault& fault) {
  fault = ContentFault{path, 0, "", ""};
  return read_whole(path, bytes, fault.fault);
}

std::string without_byte_order_mark(const std::string& text) {
  return text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text;
}

void ContentFiles::add(const std::string& name, std::string bytes) {
  unreadable_.erase(name);
  bytes_[name] = std::move(bytes);
}

void ContentFiles::add_unread(const std::string& name, uint64_t size) {
  bytes_.erase(name);
  unreadable_[name] = too_large_fault(size);
}

bool ContentFiles::read_directory(const std::string& directory,
                                  const std::vector<std::string>& names, ContentFaults& faults) {
  struct stat status {};
  if (stat(directory.c_str(), &status) != 0) {
    faults.push_back({directory, 0, "", cannot_open_fault(errno)});
    return false;
  }
  if (!S_ISDIR(status.st_mode)) {
    faults.push_back({directory, 0, "", "is not a directory"});
    return false;
  }
  // Set after both tests, so a refused directory leaves the earlier state alone. "show" gives the
  // prefix "show/"; "show/" stays as it is.
  directory_ = directory;
  prefix_ = directory.empty() || directory.back() == '/' ? directory : directory + "/";
  for (const std::string& name : names) {
    std::string bytes, fault;
    if (read_whole(prefix_ + name, bytes, fault)) {
      add(name, std::move(bytes));
    } else {
      bytes_.erase(name);
      unreadable_[name] = fault;
    }
  }
  return true;
}

std::string ContentFiles::path_of(const std::string& name) const {
  return prefix_ + name;
}

std::string ContentFiles::where() const {
  return directory_.empty() ? "the content" : directory_;
}

bool ContentFiles::holds(const std::string& name) const {
  if (directory_.empty()) return bytes_.contains(name) || unreadable_.contains(name);
  struct stat status {};
  return stat((prefix_ + name).c_str(), &status) == 0;
}

const std::string* ContentFiles::find(const std::string& name, ContentFaults& faults) const {
  const auto found = bytes_.find(name);
  // Points into the map's own string, so the result lasts until that name is erased or given new
  // bytes.
  if (found != bytes_.end()) return &found->second;
  const auto unreadable = unreadable_.find(name);
  faults.push_back(
      {path_of(name), 0, "", unreadable != unreadable_.end() ? unreadable->second : "is missing"});
  return nullptr;
}

}  // namespace content_tools
