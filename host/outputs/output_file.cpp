#include "host/outputs/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/content/output_path.h"

namespace host {

OutputFile::~OutputFile() {
  close();
}

void OutputFile::fail(const char* what, int error) {
  if (error_.empty()) error_ = std::string(what) + " " + path_ + ": " + std::strerror(error);
}

bool OutputFile::open(const std::string& path) {
  close();
  path_ = path;
  size_ = 0;
  start_ = 0;
  error_.clear();
  created_ = false;
  const std::string file = content_tools::file_behind(path);
  if (const int n = content_tools::named_descriptor(file); n >= 0) {
    // Written where the shell's descriptor stands, appending where it appends.
    fd_ = content_tools::duplicate_for_writing(n);
  } else if (const int protection = content_tools::write_protection(file); protection != 0) {
    fail("cannot create", protection);
    return false;
  } else {
    struct stat status;
    created_ = ::lstat(path.c_str(), &status) != 0 && errno == ENOENT;
    // Without waiting: a FIFO with no reader is refused ("No such device or address") rather
    // than holding the run up before it starts, where no signal could end the wait.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd_ >= 0) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  }
  if (fd_ < 0) {
    fail("cannot create", errno);
    return false;
  }
  struct stat status;
  const int flags = ::fcntl(fd_, F_GETFL);
  seekable_ = ::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode) && flags >= 0 &&
              (flags & O_APPEND) == 0;
  if (seekable_) {
    const off_t start = ::lseek(fd_, 0, SEEK_CUR);
    start_ = start > 0 ? static_cast<uint64_t>(start) : 0;
  }
  return true;
}

bool OutputFile::append(const void* bytes, size_t size) {
  if (fd_ < 0 || failed()) return false;
  const char* next = static_cast<const char*>(bytes);
  size_t left = size;
  while (left > 0) {
    const ssize_t written = ::write(fd_, next, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      fail("cannot write", written == 0 ? EIO : errno);
      // The part of the piece that got out would end the file mid-line or mid-sample. Devices
      // (/dev/full) cannot be cut and need not be; a file the shell appends to is not cut, as
      // others may append to it too.
      if (seekable_ && ::ftruncate(fd_, static_cast<off_t>(start_ + size_)) == 0) {
        ::lseek(fd_, 0, SEEK_END);
      }
      return false;
    }
    next += written;
    left -= static_cast<size_t>(written);
  }
  size_ += size;
  return true;
}

bool OutputFile::overwrite(uint64_t offset, const void* bytes, size_t size) {
  if (fd_ < 0) return false;
  offset += start_;
  const char* next = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t written = ::pwrite(fd_, next, size, static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      fail("cannot write", written == 0 ? EIO : errno);
      return false;
    }
    next += written;
    size -= static_cast<size_t>(written);
    offset += static_cast<uint64_t>(written);
  }
  return true;
}

bool OutputFile::close() {
  if (fd_ < 0) return !failed();
  if (::close(fd_) != 0) fail("cannot write", errno);
  fd_ = -1;
  // A file that never got a piece tells nothing and would only be mistaken for a result.
  if (failed() && size_ == 0 && created_) ::unlink(path_.c_str());
  return !failed();
}

}  // namespace host
