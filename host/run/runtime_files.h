// The files an executable reads at run time (the DOS programs that --export-dos writes from, the
// modules), found from the executable's own place: beside it in a build tree, or in
// share/dosshows/ (lib/dosshows/ for the module) of the prefix it is installed in. No path of
// the building machine is kept, so a copied build tree or a moved prefix finds its own files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

// The places where relative ("dos-programs/SCROLL.EXE") may lie, in the order they are tried:
// the build tree's, then the installed one. Empty when the executable's place is unknown.
std::vector<std::string> runtime_file_places(std::string_view relative);

// The first of those places that holds a file; empty when none does.
std::string find_runtime_file(std::string_view relative);

// A module the executable loads (the video's, the window's): beside the executable in a build
// tree, or in lib/dosshows/ of the prefix; empty when neither holds it.
std::string find_module(std::string_view name);
// The video module (--video).
std::string find_video_module();

// Why a module file cannot be loaded whole, or empty: an ELF file cut short (an interrupted
// copy), whose segments dlopen would map past the file's end and fault on (SIGBUS) instead of
// refusing. Checked before dlopen, which names what is no ELF file at all.
std::string module_file_fault(const std::string& path);

}  // namespace host
