// --export-web DIR: a static web site of the loaded show, written from the site template that
// ./build-web.sh makes once beside the executable: the page's files, the program's module, and
// the show's page and image file. The module takes the image as a file, so any show, a --content
// one included, becomes a page without a web build of its own. --export-html FILE writes the
// same show as one file.
#pragma once

#include <string>
#include <vector>

#include "machine/program_info.h"

namespace host {

// Where the site template lies: web-site/ beside the executable in a build tree, or among the
// installed files (host/run/runtime_files.h).
std::string web_site_template_dir();

// Writes the site into directory, with the program's web module of that name (scrollshow; null
// for a program without one). The site is written into a new directory first and moved in
// whole: as the directory, where there was none; file by file, each replacing its name (a
// symbolic link is replaced, not followed), into an empty directory, an earlier site of this
// program (it holds the marker file) or, with force, any directory. Another directory that
// holds files is refused. Returns one line: what was written, or the fault; ok tells which.
std::string export_web(const std::string& directory, const machine::ProgramInfo& program,
                       const char* web_module, bool force, bool& ok);

// The names of the files that export_web writes into its directory.
std::vector<std::string> web_site_file_names(const machine::ProgramInfo& program,
                                             const char* web_module);

// --export-html FILE: the show as one HTML file that plays opened from disk, from the program's
// one-file page in the site template (host/exports/one_file_page.h). Returns one line, as export_web.
std::string export_html(const std::string& file, const machine::ProgramInfo& program,
                        const char* web_module, bool& ok);

}  // namespace host
