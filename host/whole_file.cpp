#include "host/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {
namespace {

std::string failure(const char* what, const std::string& path, int error) {
  return std::string(what) + " " + path + ": " + std::strerror(error);
}

bool is_directory(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The file that a name stands for, through symbolic links (/dev/stdout is one): the file
// renamed into place must be the one a link points at, or the link would become a plain file.
// A device, a pipe or a directory is kept as named.
std::string file_behind(const std::string& path) {
  std::string name = path;
  for (int hops = 0; hops < 16; ++hops) {
    struct stat status;
    if (::stat(name.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) return name;
    char target[4096];
    const ssize_t size = ::readlink(name.c_str(), target, sizeof target - 1);
    if (size <= 0) return name;
    std::string next(target, static_cast<size_t>(size));
    const size_t slash = name.rfind('/');
    if (next[0] != '/' && slash != std::string::npos) next = name.substr(0, slash + 1) + next;
    name = next;
  }
  return name;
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
  const std::string file = file_behind(path);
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
  const std::string file = file_behind(path);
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
