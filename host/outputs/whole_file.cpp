/*
 * Reports the outcome of writing or testing an output file as one line of text, empty on success,
 * and settles which file an output path really means. The writing itself is left to content_tools;
 * the code here words its faults, compares two paths for the same file, and finds the target that
 * a finished video is renamed onto.
 */
#include "host/outputs/whole_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/content/output_path.h"

namespace host {
namespace {

std::string message(const content_tools::OutputFault& fault, const std::string& path) {
  if (fault.error == 0) return {};
  return std::string(fault.at_create ? "cannot create " : "cannot write ") + path + ": " +
         std::strerror(fault.error);
}

}  // namespace

std::string temporary_name(const std::string& path) {
  return path + ".tmp";
}

std::string write_whole_file(const std::string& path, const void* bytes, size_t size) {
  return message(content_tools::write_output_file(path, bytes, size), path);
}

std::string check_creatable(const std::string& path) {
  return message(content_tools::check_output_file(path), path);
}

bool names_same_file(const std::string& a, const std::string& b) {
  struct stat status_a, status_b;
  // When both files exist, device and inode decide, which also matches hard links. Otherwise the
  // resolved paths are compared, so that out/./a and out/a match before either is created.
  if (::stat(a.c_str(), &status_a) == 0 && ::stat(b.c_str(), &status_b) == 0) {
    return status_a.st_dev == status_b.st_dev && status_a.st_ino == status_b.st_ino;
  }
  std::error_code error;
  const auto canonical_a = std::filesystem::weakly_canonical(std::filesystem::absolute(a), error);
  const auto canonical_b = std::filesystem::weakly_canonical(std::filesystem::absolute(b), error);
  return canonical_a == canonical_b;
}

std::string seekable_target(const std::string& path, std::string& error) {
  const std::string file = content_tools::file_behind(path);
  struct stat status;
  // A name that does not exist yet passes, because stat fails on it.
  if (content_tools::named_descriptor(file) >= 0 ||
      (::stat(file.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode))) {
    error = "cannot create " + path + ": a video is written into a file of its own and renamed "
            "into place, not into a pipe, a device or a descriptor";
    return {};
  }
  if (const int protection = content_tools::write_protection(file); protection != 0) {
    error = "cannot create " + path + ": " + std::strerror(protection);
    return {};
  }
  // The resolved file is returned, not path, so that a rename replaces a link's target and leaves
  // the link in place.
  return file;
}

}  // namespace host
