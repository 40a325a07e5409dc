/*
 * Builds a web site of a show, or one HTML page of it, from a template directory on disk. A site
 * goes through a fixed chain: the template is read, the target directory is judged, a staging
 * directory is filled with copied and generated files, and the result is renamed into place. The
 * helpers that touch files return a fault as text, an empty string meaning success, and the chain
 * goes on only while that text is empty. The two exports return a line in either case and tell
 * success through ok.
 */
#include "host/exports/web_export.h"

#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "host/exports/one_file_page.h"
#include "host/run/runtime_files.h"
#include "host/outputs/whole_file.h"

namespace host {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPageTemplate = "show.html";

std::string replaced(std::string text, const std::string& mark, const std::string& by) {
  // The search goes on behind the inserted text, so a replacement that holds the mark itself does
  // not loop: with a mark found at 10 and a 4-letter replacement, the next search starts at 14.
  // The mark must not be empty, as an empty one is found at every position.
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size())) {
    text.replace(at, mark.size(), by);
  }
  return text;
}

std::string error_text(const std::error_code& error) {
  return error.message();
}

// The file that marks a directory as a site this program wrote, so that a later export may
// replace its files; any other non-empty directory is the user's, refused without --force.
constexpr const char* kMarker = ".dosshows-site";

// Copies from into to/.
std::string copy_into(const fs::path& from, const fs::path& to) {
  std::error_code error;
  // With copy_options::none a name already present in to is a fault, not an overwrite. A
  // subdirectory as from is a fault as well, so the template's page directory must hold plain
  // files.
  fs::copy_file(from, to / from.filename(), fs::copy_options::none, error);
  if (error) return "cannot copy " + from.string() + " to " + to.string() + ": " + error_text(error);
  return "";
}

std::string write_into(const fs::path& dir, const std::string& name, const std::string& bytes) {
  return write_whole_file((dir / name).string(), bytes.data(), bytes.size());
}

// Whether directory may take the site: missing, empty, an earlier site, or given --force.
std::string check_directory(const fs::path& directory, bool force) {
  std::error_code error;
  const fs::file_status status = fs::status(directory, error);
  // A missing directory is accepted: move_in later gives the staging directory its name.
  if (!fs::exists(status)) return "";
  if (!fs::is_directory(status)) {
    return "--export-web: cannot write into " + directory.string() + ": " +
           std::strerror(ENOTDIR);
  }
  // symlink_status looks at the marker's own entry, so a marker that is a link counts even when
  // its target is gone.
  if (force || fs::exists(fs::symlink_status(directory / kMarker))) return "";
  if (fs::is_empty(directory, error) || error) return "";
  return "--export-web: " + directory.string() +
         " holds files and no earlier site of this program (no " + kMarker +
         "): give --force to write the site's files into it, or name a new directory";
}

// A new directory beside (or, when it exists, inside) directory, on its file system, so that
// each finished file can be renamed into place.
std::string make_staging(const fs::path& directory, fs::path& staging) {
  const bool exists = fs::is_directory(directory);
  const fs::path parent = directory.has_parent_path() ? directory.parent_path() : fs::path(".");
  // For a new "out" the pattern is "./.out.export-XXXXXX", for an existing one
  // "out/.out.export-XXXXXX". The parent of a new directory must exist, as mkdtemp makes just the
  // last part of the path.
  std::string pattern =
      ((exists ? directory : parent) / ("." + directory.filename().string() + ".export-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    return "--export-web: cannot create " + directory.string() + ": " + std::strerror(errno);
  }
  // mkdtemp has put the real name over the X's in pattern itself.
  staging = pattern;
  return "";
}

// Moves the finished site in: the whole directory where there was none, else file by file, each
// rename replacing the name itself (a symbolic link there is replaced, never followed out).
std::string move_in(const fs::path& staging, const fs::path& directory) {
  if (!fs::exists(fs::symlink_status(directory))) {
    if (::rename(staging.c_str(), directory.c_str()) == 0) return "";
    return "--export-web: cannot create " + directory.string() + ": " + std::strerror(errno);
  }
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(staging, error)) {
    const fs::path target = directory / entry.path().filename();
    // A fault here leaves the files renamed so far in place; those still in staging go when
    // export_web removes it.
    if (::rename(entry.path().c_str(), target.c_str()) != 0) {
      return "cannot write " + target.string() + ": " + std::strerror(errno);
    }
  }
  if (error) return "cannot write " + directory.string() + ": " + error_text(error);
  fs::remove(staging, error);
  return "";
}

}  // namespace

std::string web_site_template_dir() {
  const std::string page = find_runtime_file(std::string("web-site/page/") + kPageTemplate);
  // Two steps up from the found page: web-site/page/show.html gives web-site.
  if (!page.empty()) return fs::path(page).parent_path().parent_path().string();
  // None: the build tree's place, which the fault names.
  const std::vector<std::string> places = runtime_file_places("web-site");
  return places.empty() ? std::string() : places.front();
}

std::string export_web(const std::string& directory, const machine::ProgramInfo& program,
                       const char* web_module, bool force, bool& ok) {
  // Set first, so that each early return below counts as a fault.
  ok = false;
  if (web_module == nullptr) return std::string(program.name) + " has no web module";
  const fs::path site = web_site_template_dir();
  const fs::path page_dir = site / "page";
  const fs::path module_js = site / "modules" / (std::string(web_module) + ".js");
  const fs::path module_wasm = site / "modules" / (std::string(web_module) + ".wasm");
  std::string page;
  {
    std::ifstream in(page_dir / kPageTemplate, std::ios::binary);
    if (in) page.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Reading through the iterators does not change the stream's state, so !in means that the file
    // did not open, and an empty page needs its own test. All this comes before the target is
    // looked at, so a missing template leaves nothing behind.
    if (!in || page.empty() || !fs::is_regular_file(module_wasm)) {
      return "--export-web: the site template " + site.string() + " is missing or incomplete; " +
             "./build-web.sh makes it";
    }
  }
  // "site/" as a path has an empty filename and the parent "site", which would mislead
  // make_staging about both the name and the place. The size test keeps a plain "/" whole.
  std::string named = directory;
  while (named.size() > 1 && named.back() == '/') named.pop_back();
  const fs::path target = named;
  if (std::string refused = check_directory(target, force); !refused.empty()) return refused;
  // Everything is written into a directory of its own first: a full disk leaves the old site as
  // it was, and no half-written file under a name of the site.
  fs::path out;
  if (std::string fault = make_staging(target, out); !fault.empty()) return fault;
  // From here on faults are collected instead of returned at once, so that control reaches
  // remove_all below and the staging directory does not stay behind.
  std::string fault;
  std::error_code error;
  int files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(page_dir, error)) {
    // The template is not copied, as its filled-in text is written under the program's name below.
    // After a fault the other entries are passed over, which keeps the first fault as the one
    // reported.
    if (entry.path().filename() == kPageTemplate || !fault.empty()) continue;
    fault = copy_into(entry.path(), out);
    ++files;
  }
  if (fault.empty() && error) {
    fault = "--export-web: cannot read " + page_dir.string() + ": " + error_text(error);
  }
  for (const fs::path& file : {module_js, module_wasm}) {
    if (fault.empty()) fault = copy_into(file, out);
    ++files;
  }
  page = replaced(replaced(page, "@SHOW@", program.name), "@MODULE@", web_module);
  const std::string page_name = std::string(program.name) + ".html";
  const std::string image_name = std::string(program.name) + ".image";
  if (fault.empty()) fault = write_into(out, page_name, page);
  if (fault.empty()) {
    // The length is given because the image is binary: without it the string would end at the
    // first zero byte.
    fault = write_into(out, image_name,
                       std::string(reinterpret_cast<const char*>(program.image), program.image_bytes));
  }
  // With the marker among the files, the next export into the same directory passes
  // check_directory without force.
  if (fault.empty()) fault = write_into(out, kMarker, std::string(program.name) + " web site\n");
  if (fault.empty()) fault = move_in(out, target);
  // Clears what a fault left in staging. After a successful move the directory is already gone,
  // which remove_all does not count as an error.
  fs::remove_all(out, error);
  if (!fault.empty()) {
    // Named as the user named the directory, not by the staging directory's name.
    const std::string staged = out.string();
    // A fault "cannot copy a.js to out/.out.export-Ab12Cd" becomes "cannot copy a.js to out". The
    // loop ends because the target's name does not contain the longer staging name that is being
    // replaced.
    for (size_t at; (at = fault.find(staged)) != std::string::npos;) {
      fault.replace(at, staged.size(), target.string());
    }
    return fault;
  }
  ok = true;
  const std::string page_path = (target / page_name).string();
  const std::string image_path = (target / image_name).string();
  return "wrote " + page_path + " and " + image_path + " (" + std::to_string(program.image_bytes) +
         " bytes) with " + std::to_string(files) + " files of " + site.string();
}

// Must stay in step with what export_web puts into staging: the page, the image, the marker, the
// two module files and the page directory's files without the template. A page directory that
// cannot be opened adds no names and is not reported.
std::vector<std::string> web_site_file_names(const machine::ProgramInfo& program,
                                             const char* web_module) {
  std::vector<std::string> names{std::string(program.name) + ".html",
                                 std::string(program.name) + ".image", kMarker};
  if (web_module == nullptr) return names;
  names.push_back(std::string(web_module) + ".js");
  names.push_back(std::string(web_module) + ".wasm");
  std::error_code error;
  for (const fs::directory_entry& entry :
       fs::directory_iterator(fs::path(web_site_template_dir()) / "page", error)) {
    if (entry.path().filename() != kPageTemplate) names.push_back(entry.path().filename());
  }
  return names;
}

// Needs no staging directory: the page is built whole in memory, and file is first touched after
// one_file_page has reported no fault, so a bad template leaves an earlier file as it was.
std::string export_html(const std::string& file, const machine::ProgramInfo& program,
                        const char* web_module, bool& ok) {
  ok = false;
  if (web_module == nullptr) return std::string(program.name) + " has no web module";
  const fs::path site = web_site_template_dir();
  const fs::path template_file = site / "one-file" / (std::string(web_module) + ".html");
  std::string page_template;
  {
    std::ifstream in(template_file, std::ios::binary);
    if (in) {
      page_template.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (!in || page_template.empty()) {
      return "--export-html: the one-file page " + template_file.string() +
             " is missing; ./build-web.sh makes it";
    }
  }
  std::string fault;
  const std::string page = one_file_page(page_template, program, fault);
  if (!fault.empty()) return "--export-html: " + template_file.string() + ": " + fault;
  if (fault = write_whole_file(file, page.data(), page.size()); !fault.empty()) return fault;
  ok = true;
  return "wrote " + file + " (" + std::to_string(page.size()) + " bytes), the show in one page";
}

}  // namespace host
