#include "tools/import/image_files.h"

#include <jpeglib.h>
#include <jerror.h>
#include <libexif/exif-data.h>
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "host/content/content_files.h"
#include "host/content/formats/png_pixels.h"
#include "tools/import/import_error.h"
#include "tools/import/indexed_png.h"
#include "tools/import/output_name.h"

namespace show_import {
namespace {

// Larger inputs than this are refused before their pixels take memory: 64 megapixels, more
// than a phone's 50, which the scaling's linear-light copy makes about 1.3 GB.
constexpr uint64_t kMaxPixels = uint64_t{1} << 26;
// Larger files than this are refused unread: more than any photo of kMaxPixels holds.
constexpr uint64_t kLargestPicture = uint64_t{1} << 28;

// The limit is 268,435,456 pixels: 16384 x 16384 still passes, 16384 x 16385 does not. The product
// is taken in 64 bits, so large sides cannot wrap round to a small number.
void check_size(const std::string& path, uint64_t width, uint64_t height) {
  if (width == 0 || height == 0 || width * height > kMaxPixels) {
    throw ImportError(path + ": a picture of " + std::to_string(width) + " x " +
                      std::to_string(height) + " pixels cannot be imported");
  }
}

uint32_t get32_big(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
         uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
}

// The file as libpng is given it: each chunk must lie within the file (a text chunk claiming
// 2 GB in a 44-byte file made libpng reserve it), and the text chunks, which no picture needs
// and which may inflate without bound, are left out.
std::string png_without_text(const std::string& path, const std::string& bytes) {
  std::string kept = bytes.substr(0, 8);
  for (size_t at = 8; at + 12 <= bytes.size();) {
    const uint32_t length = get32_big(bytes, at);
    const std::string type = bytes.substr(at + 4, 4);
    if (length > bytes.size() - at - 12) {
      throw ImportError(path + ": PNG: chunk " + type + " at byte " + std::to_string(at) +
                        " claims " + std::to_string(length) + " bytes, more than the file holds");
    }
    if (type != "tEXt" && type != "zTXt" && type != "iTXt") kept.append(bytes, at, 12 + length);
    at += 12 + length;
    if (type == "IEND") break;
  }
  return kept;
}

RgbaImage read_png(const std::string& path, const std::string& file) {
  const std::string bytes = png_without_text(path, file);
  content_tools::PngPixelReader png;
  RgbaImage image;
  if (png.open_memory(bytes.data(), bytes.size())) {
    check_size(path, png.width(), png.height());
    image.width = png.width();
    image.height = png.height();
    if (png.read(content_tools::PixelLayout::rgba, image.rgba)) return image;
  }
  throw ImportError(path + ": PNG: " + png.fault());
}

// The orientation tag (1 to 8) of an APP1 marker holding EXIF data; 1 without one.
int exif_orientation(jpeg_decompress_struct& info) {
  for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
    // APP1 also carries other data, such as XMP, so the bytes decide. The length is tested before
    // memcmp, which would otherwise read past a short marker.
    if (m->marker != JPEG_APP0 + 1 || m->data_length < 6 || std::memcmp(m->data, "Exif", 4) != 0) {
      continue;
    }
    ExifData* exif = exif_data_new_from_data(m->data, m->data_length);
    if (!exif) continue;
    int orientation = 1;
    // Format and count are checked because exif_get_short takes two bytes as one number; the byte
    // order is the EXIF block's own and differs between files.
    if (ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
        entry && entry->format == EXIF_FORMAT_SHORT && entry->components == 1) {
      orientation = exif_get_short(entry->data, exif_data_get_byte_order(exif));
    }
    exif_data_unref(exif);
    // A value outside 1 to 8 does not end the search: a later APP1 marker may still give a usable
    // one.
    if (orientation >= 1 && orientation <= 8) return orientation;
  }
  return 1;
}

// The picture as it is meant to be seen: mirrored and turned as the orientation tag says.
void apply_orientation(RgbaImage& image, int orientation) {
  if (orientation == 1) return;
  const int w = image.width;
  const int h = image.height;
  // Orientations 5 to 8 exchange rows and columns, so a 4 x 2 picture becomes 2 x 4.
  const bool swaps = orientation >= 5;
  RgbaImage out{swaps ? h : w, swaps ? w : h, std::vector<uint8_t>(image.rgba.size()), orientation};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int tx = x, ty = y;
      // (x, y) is the stored pixel and (tx, ty) its place in the upright picture. With orientation
      // 6 and a 4 x 2 source, pixel (0, 0) goes to (1, 0), the top right corner, and (0, 1) goes
      // to (0, 0): a quarter turn clockwise.
      switch (orientation) {
        case 2: tx = w - 1 - x; break;
        case 3: tx = w - 1 - x; ty = h - 1 - y; break;
        case 4: ty = h - 1 - y; break;
        case 5: tx = y; ty = x; break;
        case 6: tx = h - 1 - y; ty = x; break;
        case 7: tx = h - 1 - y; ty = w - 1 - x; break;
        case 8: tx = y; ty = w - 1 - x; break;
      }
      std::memcpy(&out.rgba[(size_t(ty) * out.width + tx) * 4], &image.rgba[(size_t(y) * w + x) * 4], 4);
    }
  }
  image = std::move(out);
}

// manager must stay the first member: libjpeg hands back a pointer to it, which jpeg_failed casts
// to the whole struct.
struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Takes the place of libjpeg's own handler, which ends the process. The text is formatted before
// the jump, while the decoder's state still describes the error, into memory that outlives the
// jump.
void jpeg_failed(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// A warning that data is missing (a cut file, whose rest libjpeg paints grey) ends the import
// as an error does; others (stray bytes between markers) go unsaid, as other programs show such
// files.
void jpeg_warned(j_common_ptr info, int level) {
  // Warnings come with level -1, trace messages with 0 or more.
  const int code = info->err->msg_code;
  if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) jpeg_failed(info);
}

// Everything that must outlive a jump is set up before the setjmp, so the jump skips no
// destructor: the decoder writes into memory that the caller owns.
bool decode_jpeg(const std::string& file, const ScaleChoice& scale, JpegErrors& errors,
                 jpeg_decompress_struct& info, RgbaImage& image, std::vector<uint8_t>& row,
                 std::string& fault) {
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = jpeg_failed;
  errors.manager.emit_message = jpeg_warned;
  if (setjmp(errors.jump)) {
    fault = errors.message;
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(file.data()), file.size());
  jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&info, TRUE);
  image.exif_orientation = exif_orientation(info);
  if (uint64_t{info.image_width} * info.image_height > kMaxPixels) {
    fault = "a picture of " + std::to_string(info.image_width) + " x " +
            std::to_string(info.image_height) + " pixels cannot be imported";
    jpeg_destroy_decompress(&info);
    return false;
  }
  if (scale) {
    const bool swaps = image.exif_orientation >= 5;
    const int upright_width = static_cast<int>(swaps ? info.image_height : info.image_width);
    const int upright_height = static_cast<int>(swaps ? info.image_width : info.image_height);
    const int denominator = scale(upright_width, upright_height);
    if (denominator == 2 || denominator == 4 || denominator == 8) {
      info.scale_num = 1;
      info.scale_denom = static_cast<unsigned>(denominator);
      image.full_width = upright_width;
      image.full_height = upright_height;
    }
  }
  // Pictures saved for print are CMYK; libjpeg gives them as CMYK, turned into RGB here.
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  const size_t components = cmyk ? 4 : 3;
  // Adobe's programs store CMYK inverted (255 no ink) and mark the file so; others do not.
  const bool inverted = info.saw_Adobe_marker;
  jpeg_start_decompress(&info);
  image.width = static_cast<int>(info.output_width);
  image.height = static_cast<int>(info.output_height);
  image.rgba.resize(size_t{info.output_width} * info.output_height * 4);
  row.resize(size_t{info.output_width} * components);
  while (info.output_scanline < info.output_height) {
    uint8_t* out = &image.rgba[size_t{info.output_scanline} * info.output_width * 4];
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&info, rows, 1);
    for (JDIMENSION x = 0; x < info.output_width; ++x) {
      const uint8_t* in = &row[components * x];
      if (cmyk) {
        const int k = inverted ? in[3] : 255 - in[3];
        for (int c = 0; c < 3; ++c) {
          out[4 * x + c] = static_cast<uint8_t>(((inverted ? in[c] : 255 - in[c]) * k + 127) / 255);
        }
      } else {
        std::memcpy(out + 4 * x, in, 3);
      }
      out[4 * x + 3] = 255;
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

RgbaImage read_jpeg(const std::string& path, const std::string& file, const ScaleChoice& scale) {
  JpegErrors errors{};
  jpeg_decompress_struct info{};
  RgbaImage image;
  std::vector<uint8_t> row;
  std::string fault;
  if (!decode_jpeg(file, scale, errors, info, image, row, fault)) {
    throw ImportError(path + ": JPEG: " + fault);
  }
  const int full_width = image.full_width;
  const int full_height = image.full_height;
  apply_orientation(image, image.exif_orientation);
  image.full_width = full_width;
  image.full_height = full_height;
  return image;
}

}  // namespace

RgbaImage read_image(const std::string& path, const ScaleChoice& scale) {
  // Read once, so that a pipe (/dev/stdin) serves as well as a file.
  std::string bytes, fault;
  if (!content_tools::read_input_file(path, kLargestPicture,
                                      content_tools::InputKinds::files_and_pipes, bytes, fault)) {
    throw ImportError(path + ": " + fault);
  }
  return decode_image(path, bytes, scale);
}

RgbaImage decode_image(const std::string& path, const std::string& bytes,
                       const ScaleChoice& scale) {
  const auto* signature = reinterpret_cast<const uint8_t*>(bytes.data());
  if (bytes.size() >= 8 && png_sig_cmp(signature, 0, 8) == 0) return read_png(path, bytes);
  if (bytes.size() >= 3 && signature[0] == 0xFF && signature[1] == 0xD8 && signature[2] == 0xFF) {
    return read_jpeg(path, bytes, scale);
  }
  throw ImportError(path + ": neither a PNG nor a JPEG file");
}

void write_indexed_png(const std::string& path, const IndexedImage& image) {
  const std::string bytes = indexed_png_bytes(image);
  write_output(path, std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

}  // namespace show_import
