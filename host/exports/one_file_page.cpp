/*
 * Fills a page template with a show's name and its image, so that the result is a single file.
 * Both marks are looked for before any work is done; the image is then compressed to zlib data,
 * turned into base64 and put at its mark, and the name replaces each of its own marks last. On
 * failure the page is empty and fault says why.
 */
#include "host/exports/one_file_page.h"

#include <cstdlib>

// Only the zlib compressor of stb_image_write is used, in this file alone.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#include "stb_image_write.h"
#pragma GCC diagnostic pop

namespace host {
namespace {

constexpr const char* kShowMark = "@SHOW@";
constexpr const char* kImageMark = "@IMAGE@";
constexpr int kCompression = 9;  // of stb's 1 to 9: the smallest file

// Three bytes become four digits of 6 bits each, and a last group that is short is padded with =.
// The single byte 0x4D makes the group 0x4D0000, whose first two digits are 19 and 16, giving
// TQ==.
std::string base64(const unsigned char* bytes, size_t size) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  // Rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
  text.reserve((size + 2) / 3 * 4);
  for (size_t i = 0; i < size; i += 3) {
    const unsigned group = (unsigned{bytes[i]} << 16) |
                           (i + 1 < size ? unsigned{bytes[i + 1]} << 8 : 0u) |
                           (i + 2 < size ? unsigned{bytes[i + 2]} : 0u);
    text += kDigits[(group >> 18) & 63];
    text += kDigits[(group >> 12) & 63];
    text += i + 1 < size ? kDigits[(group >> 6) & 63] : '=';
    text += i + 2 < size ? kDigits[group & 63] : '=';
  }
  return text;
}

}  // namespace

std::string one_file_page(const std::string& page_template, const machine::ProgramInfo& program,
                          std::string& fault) {
  const size_t image_at = page_template.find(kImageMark);
  if (image_at == std::string::npos || page_template.find(kShowMark) == std::string::npos) {
    fault = "the one-file page template has no place for the show";
    return "";
  }
  int deflated_size = 0;
  unsigned char* deflated =
      stbi_zlib_compress(const_cast<unsigned char*>(program.image),
                         static_cast<int>(program.image_bytes), &deflated_size, kCompression);
  if (deflated == nullptr) {
    fault = "cannot compress the show's image";
    return "";
  }
  const std::string image = base64(deflated, static_cast<size_t>(deflated_size));
  // The compressor allocates its result with malloc and leaves it to the caller, so it is released
  // here once the base64 text holds its content.
  std::free(deflated);

  // The image first, at its one place, so that nothing in the show's name is taken for a mark.
  std::string page = page_template;
  // image_at was found in the template and fits the copy only while nothing has been replaced in
  // it. The base64 digits include no @, so the image cannot bring in a new mark.
  page.replace(image_at, std::string(kImageMark).size(), image);
  const std::string name = program.name;
  const size_t mark_size = std::string(kShowMark).size();
  for (size_t at = page.find(kShowMark); at != std::string::npos;
       at = page.find(kShowMark, at + name.size())) {
    page.replace(at, mark_size, name);
  }
  fault.clear();
  return page;
}

}  // namespace host
