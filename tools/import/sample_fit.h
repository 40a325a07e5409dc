// A decoded sound, as samples of any rate and channel count, made into zoomshow's sample: mono,
// unsigned 8-bit, 6,500 Hz, a fixed number of samples. What show-import and the web page's import
// share, so that the same samples give the same file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace show_import {

constexpr int kSampleRateHz = 6500;

// What the decoder tells of the sound.
struct SoundSource {
  std::string name;    // the file, as faults and the report name it
  std::string format;  // e.g. "WAV (Microsoft), Signed 16 bit PCM"
  int rate = 0;
  int channels = 0;
  int64_t frames = 0;  // the whole sound's; -1 when the file gives no length
};

// The frames the sample takes: from first, count of them (a second more than the sample needs,
// for the resampler to settle, or the rest of the sound).
struct SoundWindow {
  int64_t first = 0;
  int64_t count = 0;
};

struct SampleImport {
  int64_t resampled_samples = 0;  // the rest of the sound from the start, before the fit
  int fade_samples = 0;           // the fade-out before a cut, 0 when padded
  int64_t decoded_frames = -1;    // where a file cut short ended, when taken padded; else -1
  std::vector<uint8_t> samples;   // exactly the length asked for
};

// The window from from_seconds on; throws ImportError for a sound without frames, a start
// beyond its end, or more values than can be imported.
SoundWindow sample_window(const SoundSource& source, size_t length, double from_seconds);

// The window's frames (interleaved floats, got of them, at most window.count) mixed down,
// resampled with libsoxr and fitted to length: a longer sound is cut and faded out over its last
// 20 ms, a shorter one padded with silence (128).
SampleImport fit_sample(const SoundSource& source, const SoundWindow& window,
                        const float* interleaved, int64_t got, size_t length);

// What was done, as the words that follow "OUT: " in the report.
std::string sample_report(const SoundSource& source, const SampleImport& sample,
                          double from_seconds);

// The samples as an 8-bit unsigned mono PCM WAV file.
std::string sample_wav_bytes(const std::vector<uint8_t>& samples);

}  // namespace show_import
