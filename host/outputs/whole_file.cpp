#include "host/outputs/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/content/content_files.h"

namespace host {
namespace {

std::string failure(const char* what, const std::string& path, int error) {
  return std::string(what) + " " + path + ": " + std::strerror(error);
}

bool is_directory(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}


// A pipe or a device under the name (/dev/stdout, /dev/null) is written as it is: a file
// renamed over it would take the place of the system's device.
bool is_special(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) &&
         !S_ISDIR(status.st_mode);
}

int create(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

bool write_all(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

std::string temporary_name(const std::string& path) {
  return path + ".tmp";
}

std::string write_whole_file(const std::string& path, const void* bytes, size_t size) {
  const std::string file = content_tools::file_behind(path);
  // Said at once: the rename would name it otherwise ("Not a directory" for "DIR/").
  if (is_directory(file)) return failure("cannot write", path, EISDIR);
  if (is_special(file)) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return failure("cannot create", path, errno);
    int error = 0;
    if (!write_all(fd, static_cast<const char*>(bytes), size)) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    return error == 0 ? std::string() : failure("cannot write", path, error);
  }
  const std::string temporary = temporary_name(file);
  const int fd = create(temporary);
  if (fd < 0) return failure("cannot create", path, errno);
  int error = 0;
  if (!write_all(fd, static_cast<const char*>(bytes), size)) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), file.c_str()) != 0) error = errno;
  if (error == 0) return {};
  ::unlink(temporary.c_str());
  return failure("cannot write", path, error);
}

std::string check_creatable(const std::string& path) {
  const std::string file = content_tools::file_behind(path);
  // A directory under the name would only fail at the rename, after the run.
  if (is_directory(file)) return failure("cannot create", path, EISDIR);
  if (is_special(file)) {
    return ::access(file.c_str(), W_OK) == 0 ? std::string() : failure("cannot create", path, errno);
  }
  const std::string temporary = temporary_name(file);
  const int fd = create(temporary);
  if (fd < 0) return failure("cannot create", path, errno);
  ::close(fd);
  ::unlink(temporary.c_str());
  return {};
}

}  // namespace host
