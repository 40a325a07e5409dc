#include "host/run/runtime_files.h"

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

}  // namespace host
