#include "host/content/formats/wav_file.h"

#include <cstring>

namespace content_tools {
namespace {

uint32_t le32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24;
}
uint16_t le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

bool read_wav(std::string_view bytes, WavFile& wav, ContentFault& fault) {
  auto fail = [&](const std::string& place, const std::string& what) {
    fault.place = place;
    fault.fault = what;
    return false;
  };
  const auto* file = reinterpret_cast<const uint8_t*>(bytes.data());
  if (bytes.size() < 12 || std::memcmp(file, "RIFF", 4) != 0 ||
      std::memcmp(file + 8, "WAVE", 4) != 0) {
    return fail("header", "not a RIFF WAVE file");
  }
  wav = WavFile{};
  bool have_format = false;
  for (size_t pos = 12; pos + 8 <= bytes.size();) {
    const uint8_t* chunk = file + pos;
    const uint32_t size = le32(chunk + 4);
    const std::string id(reinterpret_cast<const char*>(chunk), 4);
    const std::string place = "chunk \"" + id + "\" at byte " + std::to_string(pos);
    if (size > bytes.size() - pos - 8) {
      return fail(place, "truncated after byte " + std::to_string(bytes.size()));
    }
    const uint8_t* body = chunk + 8;
    if (id == "fmt ") {
      if (size < 16) return fail(place, "too short for a PCM format");
      wav.format = le16(body);
      wav.channels = le16(body + 2);
      wav.rate_hz = le32(body + 4);
      wav.bits = le16(body + 14);
      wav.format_place = place;
      have_format = true;
    } else if (id == "data") {
      if (!have_format) return fail(place, "comes before the \"fmt \" chunk");
      wav.data_place = place;
      wav.data = bytes.substr(pos + 8, size);
      return true;
    }
    pos += 8 + size + (size & 1);
  }
  return fail("chunks", "no \"data\" chunk");
}

}  // namespace content_tools
