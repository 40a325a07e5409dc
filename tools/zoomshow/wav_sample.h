// Reading the sample: a WAV of unsigned 8-bit mono PCM.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zoomshow_tools {

// The data bytes of an 8-bit mono PCM WAV at rate_hz; throws ContentError for anything else.
std::vector<uint8_t> read_wav_sample(const std::string& path, uint32_t rate_hz);

}  // namespace zoomshow_tools
