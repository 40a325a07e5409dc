#include "host/content/show_format.h"

#include <algorithm>

namespace content_tools {
namespace {

size_t held(const ContentFiles& files, const std::vector<std::string>& names) {
  return std::count_if(names.begin(), names.end(),
                       [&](const std::string& name) { return files.holds(name); });
}

}  // namespace

LoadedContent load_files(const ShowFormat& format, const ContentFiles& files) {
  LoadedContent loaded = format.load(files);
  if (!loaded.faults.empty() &&
      held(files, format.other.file_names) == format.other.file_names.size() &&
      2 * held(files, format.file_names) < format.file_names.size()) {
    const std::string other = format.other.show;
    loaded.faults.push_back(
        {files.where(), 0, "", "looks like " + other + " content: run it with " + other});
  }
  return loaded;
}

LoadedContent load_directory(const ShowFormat& format, const std::string& directory) {
  ContentFiles files;
  LoadedContent loaded;
  if (!files.read_directory(directory, format.file_names, loaded.faults)) return loaded;
  return load_files(format, files);
}

}  // namespace content_tools
