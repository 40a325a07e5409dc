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
  int64_t source_frames = 0;     // as the file's header says; -1 when it gives no length
  int64_t decoded_frames = -1;   // where a file cut short ended (with pad_cut), else -1
  std::string source_format;      // as libsndfile names it, e.g. "WAV (Microsoft) Signed 16 bit"
  int64_t resampled_samples = 0;  // the rest of the sound from the start, before the fit
  int fade_samples = 0;           // the fade-out before a cut, 0 when padded
  std::vector<uint8_t> samples;   // exactly the length asked for
};

// Reads path from from_seconds on, mixes its channels down, resamples it with libsoxr and fits
// it to length: a longer sound is cut and faded out over its last 20 ms, a shorter one padded
// with silence (128). A file that ends before its header says (a download cut off) is refused,
// or with pad_cut taken as far as it could be decoded and padded, decoded_frames telling where
// it ended. Throws ImportError naming the file and the fault.
SampleImport import_sample(const std::string& path, size_t length, double from_seconds,
                           bool pad_cut = false);

// The same for a file's bytes in memory, named as name.
SampleImport import_sample_bytes(const std::string& name, const std::string& bytes,
                                 size_t length, double from_seconds, bool pad_cut = false);

// Writes the samples as an 8-bit unsigned mono PCM WAV; throws ImportError.
void write_sample_wav(const std::string& path, const std::vector<uint8_t>& samples);

}  // namespace show_import
