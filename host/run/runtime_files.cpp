/*
 * Finds files relative to the running executable and checks an ELF module for truncation. Both
 * lookups build on runtime_file_places, so when /proc/self/exe cannot be read they return an empty
 * string. Finding a module does not check it: module_file_fault takes the path as a separate step.
 */
#include "host/run/runtime_files.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <filesystem>

#include "host/outputs/video/video_writer.h"

namespace host {

std::vector<std::string> runtime_file_places(std::string_view relative) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::filesystem::path bin = self.parent_path();
  return {(bin / relative).lexically_normal().string(),
          (bin / DOSSHOWS_DATA_FROM_BIN / relative).lexically_normal().string()};
}

std::string find_runtime_file(std::string_view relative) {
  for (const std::string& place : runtime_file_places(relative)) {
    std::error_code error;
    if (std::filesystem::is_regular_file(place, error)) return place;
  }
  return {};
}

std::string find_module(std::string_view name) {
  const std::vector<std::string> beside = runtime_file_places(name);
  if (beside.empty()) return {};
  // The first place is the executable's directory joined with name, so its parent is that
  // directory as long as name is a bare file name.
  const std::filesystem::path bin = std::filesystem::path(beside.front()).parent_path();
  for (const std::filesystem::path& place :
       {std::filesystem::path(beside.front()), bin / DOSSHOWS_LIB_FROM_BIN / name}) {
    std::error_code error;
    if (std::filesystem::is_regular_file(place.lexically_normal(), error)) {
      return place.lexically_normal().string();
    }
  }
  return {};
}

std::string find_video_module() {
  return find_module(kVideoModuleName);
}

std::string module_file_fault(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct stat status {};
  Elf64_Ehdr header{};
  const bool read = ::fstat(fd, &status) == 0 &&
                    ::pread(fd, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header);
  const auto size = static_cast<uint64_t>(status.st_size);
  // The section header table often sits last in the file, so its end is the first estimate of the
  // full length: offset 14000 with 30 entries of 64 bytes gives 15920.
  uint64_t end = header.e_shoff + uint64_t{header.e_shnum} * header.e_shentsize;
  bool whole = read && std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
               header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_phentsize == sizeof(Elf64_Phdr);
  // Every segment that is mapped must lie in the file, and the tables that describe them.
  for (int i = 0; whole && i < header.e_phnum; ++i) {
    Elf64_Phdr segment{};
    const auto at = static_cast<off_t>(header.e_phoff + uint64_t(i) * sizeof segment);
    if (::pread(fd, &segment, sizeof segment, at) != static_cast<ssize_t>(sizeof segment)) {
      whole = false;
    } else if (segment.p_type == PT_LOAD) {
      // p_filesz, not p_memsz: zero-filled data such as .bss takes memory but no bytes in the
      // file, and counting it would make a whole module look cut short.
      end = std::max<uint64_t>(end, segment.p_offset + segment.p_filesz);
    }
  }
  ::close(fd);
  // What is no ELF file at all, dlopen refuses in its own words.
  if (!whole) return {};
  // With an end of 15920, a file of 12000 bytes is reported; a longer file passes, since extra
  // bytes after the end do no harm to the mapping.
  if (end > size) {
    return "cut short: " + std::to_string(size) + " bytes of the " + std::to_string(end) +
           " its header gives";
  }
  return {};
}

}  // namespace host
