// A RIFF WAVE file in memory: its format and where its samples are. What a show accepts (rate,
// channels, depth) the show checks; a capture tool may read any PCM.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/content/content_fault.h"

namespace content_tools {

struct WavFile {
  uint16_t format = 0;  // 1 for PCM
  uint16_t channels = 0;
  uint32_t rate_hz = 0;
  uint16_t bits = 0;         // a sample of one channel
  std::string format_place;  // "chunk "fmt " at byte 12", for a fault in the format
  std::string data_place;
  std::string_view data;  // the data chunk's bytes, inside the file's
};

// Walks the chunks up to the data chunk, which must follow a "fmt " chunk. A fault fills place
// and fault, not the file.
bool read_wav(std::string_view bytes, WavFile& wav, ContentFault& fault);

}  // namespace content_tools
