#include "host/exports/web_export.h"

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
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size())) {
    text.replace(at, mark.size(), by);
  }
  return text;
}

std::string error_text(const std::error_code& error) {
  return error.message();
}

// Copies from into to/, replacing a file of that name.
std::string copy_into(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::copy_file(from, to / from.filename(), fs::copy_options::overwrite_existing, error);
  if (error) return "cannot copy " + from.string() + " to " + to.string() + ": " + error_text(error);
  return "";
}

}  // namespace

std::string web_site_template_dir() {
  const std::string page = find_runtime_file(std::string("web-site/page/") + kPageTemplate);
  if (!page.empty()) return fs::path(page).parent_path().parent_path().string();
  // None: the build tree's place, which the fault names.
  const std::vector<std::string> places = runtime_file_places("web-site");
  return places.empty() ? std::string() : places.front();
}

std::string export_web(const std::string& directory, const machine::ProgramInfo& program,
                       const char* web_module, bool& ok) {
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
    if (!in || page.empty() || !fs::is_regular_file(module_wasm)) {
      return "--export-web: the site template " + site.string() + " is missing or incomplete; " +
             "./build-web.sh makes it";
    }
  }
  std::error_code error;
  const fs::path out = directory;
  fs::create_directories(out, error);
  if (error) return "--export-web: cannot create " + directory + ": " + error_text(error);

  int files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(page_dir, error)) {
    if (entry.path().filename() == kPageTemplate) continue;
    if (std::string fault = copy_into(entry.path(), out); !fault.empty()) return fault;
    ++files;
  }
  if (error) return "--export-web: cannot read " + page_dir.string() + ": " + error_text(error);
  for (const fs::path& file : {module_js, module_wasm}) {
    if (std::string fault = copy_into(file, out); !fault.empty()) return fault;
    ++files;
  }
  page = replaced(replaced(page, "@SHOW@", program.name), "@MODULE@", web_module);
  const std::string page_path = (out / (std::string(program.name) + ".html")).string();
  const std::string image_path = (out / (std::string(program.name) + ".image")).string();
  if (std::string fault = write_whole_file(page_path, page.data(), page.size()); !fault.empty()) {
    return fault;
  }
  if (std::string fault = write_whole_file(image_path, program.image, program.image_bytes);
      !fault.empty()) {
    return fault;
  }
  ok = true;
  return "wrote " + page_path + " and " + image_path + " (" + std::to_string(program.image_bytes) +
         " bytes) with " + std::to_string(files) + " files of " + site.string();
}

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
