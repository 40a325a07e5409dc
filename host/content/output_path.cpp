#include "host/content/output_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace content_tools {
namespace {

// The number after prefix when the rest of text is nothing but digits; -1 otherwise.
int number_after(const std::string& text, const std::string& prefix) {
  if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0) return -1;
  long value = 0;
  for (size_t i = prefix.size(); i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9' || value > 1'000'000) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return static_cast<int>(value);
}

bool is_directory(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A pipe or a device under the name (/dev/null, a FIFO) is written as it is: a file renamed
// over it would take the place of the system's device.
bool is_special(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) &&
         !S_ISDIR(status.st_mode);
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

// Writes and closes fd: 0 or the reason.
int write_and_close(int fd, const void* bytes, size_t size) {
  int error = 0;
  if (!write_all(fd, static_cast<const char*>(bytes), size)) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace

int named_descriptor(const std::string& path) {
  std::string name = path;
  if (!name.empty() && name[0] == '/') name = std::filesystem::path(name).lexically_normal();
  if (name == "/dev/stdin") return 0;
  if (name == "/dev/stdout") return 1;
  if (name == "/dev/stderr") return 2;
  for (const std::string& prefix :
       {std::string("/dev/fd/"), std::string("/proc/self/fd/"), std::string("/proc/thread-self/fd/"),
        "/proc/" + std::to_string(::getpid()) + "/fd/"}) {
    const int n = number_after(name, prefix);
    if (n >= 0) return n;
  }
  return -1;
}

int duplicate_for_writing(int n) {
  const int flags = ::fcntl(n, F_GETFL);
  if (flags < 0) return -1;
  if ((flags & O_ACCMODE) == O_RDONLY) {
    errno = EBADF;
    return -1;
  }
  return ::fcntl(n, F_DUPFD_CLOEXEC, 0);
}

std::string file_behind(const std::string& path) {
  std::string name = path;
  for (int hops = 0; hops < 16; ++hops) {
    // The descriptor's name is what is written: behind it lies whatever the shell opened.
    if (named_descriptor(name) >= 0) return name;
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

int write_protection(const std::string& file) {
  struct stat status;
  if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  if (::geteuid() == 0 && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
  return 0;
}

OutputFault write_output_file(const std::string& path, const void* bytes, size_t size) {
  const std::string file = file_behind(path);
  if (const int n = named_descriptor(file); n >= 0) {
    const int fd = duplicate_for_writing(n);
    if (fd < 0) return {true, errno};
    return {false, write_and_close(fd, bytes, size)};
  }
  // Said at once: the rename would name it otherwise ("Not a directory" for "DIR/").
  if (is_directory(file)) return {false, EISDIR};
  if (is_special(file)) {
    // Without waiting for a FIFO's reader, which may never come.
    const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {true, errno};
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return {false, write_and_close(fd, bytes, size)};
  }
  if (const int error = write_protection(file); error != 0) return {true, error};
  const std::string temporary = file + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return {true, errno};
  int error = write_and_close(fd, bytes, size);
  if (error == 0 && ::rename(temporary.c_str(), file.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary.c_str());
  return {false, error};
}

OutputFault check_output_file(const std::string& path) {
  const std::string file = file_behind(path);
  if (const int n = named_descriptor(file); n >= 0) {
    const int fd = duplicate_for_writing(n);
    if (fd < 0) return {true, errno};
    ::close(fd);
    return {};
  }
  // A directory under the name would only fail at the rename, after the run.
  if (is_directory(file)) return {true, EISDIR};
  if (is_special(file)) return {true, ::access(file.c_str(), W_OK) == 0 ? 0 : errno};
  if (const int error = write_protection(file); error != 0) return {true, error};
  const std::string temporary = file + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return {true, errno};
  ::close(fd);
  ::unlink(temporary.c_str());
  return {};
}

}  // namespace content_tools
