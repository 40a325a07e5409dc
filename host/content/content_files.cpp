#include "host/content/content_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace content_tools {
namespace {

constexpr off_t kLargestFile = kLargestContentFile;

std::string too_large_fault(uint64_t size) {
  return "is " + std::to_string(size) + " bytes, more than the " + std::to_string(kLargestFile) +
         " a content file may hold";
}

// The file's bytes, or the fault that kept them from being read.
bool read_whole(const std::string& path, std::string& bytes, std::string& fault) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    fault = cannot_open_fault(errno);
    return false;
  }
  if (S_ISDIR(status.st_mode)) {
    fault = "is a directory, not a file";
    return false;
  }
  if (status.st_size > kLargestFile) {
    fault = too_large_fault(static_cast<uint64_t>(status.st_size));
    return false;
  }
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                             std::fclose);
  if (!file) {
    fault = cannot_open_fault(errno);
    return false;
  }
  bytes.clear();
  char buffer[1 << 16];
  size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    bytes.append(buffer, count);
    if (bytes.size() > static_cast<size_t>(kLargestFile)) break;
  }
  if (std::ferror(file.get())) {
    fault = "cannot be read";
    return false;
  }
  return true;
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
  if (found != bytes_.end()) return &found->second;
  const auto unreadable = unreadable_.find(name);
  faults.push_back(
      {path_of(name), 0, "", unreadable != unreadable_.end() ? unreadable->second : "is missing"});
  return nullptr;
}

}  // namespace content_tools
