/*
 * Looks for a data file by the place of the running executable, not the working directory: first
 * beside the executable, then under the data directory reached from it.
 */
#include "host/runtime_files.h"

#include <filesystem>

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
    // With an error code, a place that cannot be examined counts as absent instead of throwing.
    if (std::filesystem::is_regular_file(place, error)) return place;
  }
  return {};
}

}  // namespace host
