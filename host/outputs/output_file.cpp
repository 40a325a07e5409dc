#include "host/outputs/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
  error_.clear();
  struct stat status;
  created_ = ::lstat(path.c_str(), &status) != 0 && errno == ENOENT;
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    fail("cannot create", errno);
    return false;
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
      // (/dev/full) cannot be cut and need not be.
      if (::ftruncate(fd_, static_cast<off_t>(size_)) == 0) ::lseek(fd_, 0, SEEK_END);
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
