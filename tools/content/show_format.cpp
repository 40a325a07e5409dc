/*
 * Gathers a show's files from a directory and loads them, or returns just the faults if that
 * fails.
 */
#include "tools/content/show_format.h"

namespace content_tools {

LoadedContent load_directory(const ShowFormat& format, const std::string& directory) {
  ContentFiles files;
  LoadedContent loaded;
  if (!files.read_directory(directory, format.file_names, loaded.faults)) return loaded;
  return format.load(files);
}

}  // namespace content_tools
