// A sound file of any kind that libsndfile reads, as zoomshow's sample: mono, unsigned 8-bit,
// 6,500 Hz, a fixed number of samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace show_import {

constexpr int kSampleRateHz = 6500;

struct SampleImport {
  int source_rate = 0;
  int source_channels = 0;
  int64_t source_frames = 0;
  std::string source_format;      // as libsndfile names it, e.g. "WAV (Microsoft) Signed 16 bit"
  int64_t resampled_samples = 0;  // the rest of the sound from the start, before the fit
  int fade_samples = 0;           // the fade-out before a cut, 0 when padded
  std::vector<uint8_t> samples;   // exactly the length asked for
};

// Reads path from from_seconds on, mixes its channels down, resamples it with libsoxr and fits
// it to length: a longer sound is cut and faded out over its last 20 ms, a shorter one padded
// with silence (128). Throws ImportError naming the file and the fault.
SampleImport import_sample(const std::string& path, size_t length, double from_seconds);

// Writes the samples as an 8-bit unsigned mono PCM WAV; throws ImportError.
void write_sample_wav(const std::string& path, const std::vector<uint8_t>& samples);

}  // namespace show_import
