/*
 * Runs a show's own reader over its content files and words the outcome for callers. A directory
 * goes through load_directory to load_files, which may add a closing hint to the reader's faults;
 * fault_lines and warning_lines then turn the same LoadedContent into text, without changing it.
 */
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
  // Doubling the count avoids the rounding of a halved size: of five files, two held gives 4 < 5
  // and the hint is added, three gives 6 and it is not.
  if (!loaded.faults.empty() &&
      held(files, format.other.file_names) == format.other.file_names.size() &&
      2 * held(files, format.file_names) < format.file_names.size()) {
    const std::string other = format.other.show;
    loaded.faults.push_back(
        {files.where(), 0, "", "looks like " + other + " content: run it with " + other});
  }
  return loaded;
}

std::vector<std::string> fault_lines(const ShowFormat& format, const LoadedContent& loaded) {
  std::vector<std::string> lines;
  for (const ContentFault& fault : loaded.faults) {
    lines.push_back(std::string(format.show) + " content: " + fault.message());
  }
  return lines;
}

std::vector<std::string> warning_lines(const ShowFormat& format, const LoadedContent& loaded) {
  std::vector<std::string> lines;
  if (!loaded.faults.empty()) return lines;  // refused content runs nothing to warn of
  for (const ContentFault& warning : loaded.warnings) {
    lines.push_back(std::string(format.show) + " content: warning: " + warning.message());
  }
  return lines;
}

LoadedContent load_directory(const ShowFormat& format, const std::string& directory) {
  ContentFiles files;
  LoadedContent loaded;
  // On a failed read the reader is not called, and the result carries just the read's faults.
  if (!files.read_directory(directory, format.file_names, loaded.faults)) return loaded;
  return load_files(format, files);
}

}  // namespace content_tools
