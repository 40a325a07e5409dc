#include "tools/import/sample_fit.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/import/import_error.h"

namespace show_import {
namespace {

constexpr double kFadeSeconds = 0.020;
// Values read at most: more than a sample needs at any sensible rate and channel count, and a
// bound on what a file that claims an absurd rate or channel count can make us allocate.
constexpr int64_t kMaxValues = int64_t{1} << 26;

void put(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

}  // namespace

SoundWindow sample_window(const SoundSource& source, size_t length, double from_seconds) {
  if (source.channels < 1 || source.rate < 1 || source.frames == 0 || source.frames < -1) {
    throw ImportError(source.name + ": holds no sound");
  }
  SoundWindow window;
  window.first = static_cast<int64_t>(std::llround(from_seconds * source.rate));
  if (source.frames > 0 && window.first >= source.frames) {
    char text[96];
    std::snprintf(text, sizeof text, ": --from %.3f s: the sound lasts %.3f s", from_seconds,
                  double(source.frames) / source.rate);
    throw ImportError(source.name + text);
  }
  const auto wanted = static_cast<int64_t>(
      std::ceil(double(length) * source.rate / kSampleRateHz) + source.rate);
  const int64_t remaining = source.frames > 0 ? source.frames - window.first : wanted;
  window.count = std::min(remaining, wanted);
  if (window.count > kMaxValues / source.channels) {
    throw ImportError(source.name + ": " + std::to_string(source.rate) + " Hz with " +
                      std::to_string(source.channels) + " channels is more than can be imported");
  }
  return window;
}

SampleImport fit_sample(const SoundSource& source, const SoundWindow& window,
                        const float* interleaved, int64_t got, size_t length) {
  const auto channels = static_cast<size_t>(source.channels);
  std::vector<float> mono(static_cast<size_t>(got));
  for (size_t f = 0; f < mono.size(); ++f) {
    float sum = 0;
    for (size_t c = 0; c < channels; ++c) sum += interleaved[f * channels + c];
    mono[f] = sum / static_cast<float>(channels);
  }

  // libsoxr's very high quality resamples in double precision: by its plain C code everywhere,
  // not by the AVX code it would choose on some processors, so that every machine, and the web
  // page's build of it, makes the same samples.
  setenv("SOXR_USE_SIMD", "0", 1);
  const double ratio = double{kSampleRateHz} / source.rate;
  std::vector<float> resampled(static_cast<size_t>(std::ceil(mono.size() * ratio)) + 1);
  size_t done = 0;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
  if (const soxr_error_t error =
          soxr_oneshot(source.rate, kSampleRateHz, 1, mono.data(), mono.size(), nullptr,
                       resampled.data(), resampled.size(), &done, &io, &quality, nullptr)) {
    throw ImportError(source.name + ": resampling: " + error);
  }
  resampled.resize(done);
  SampleImport result;
  // What the whole rest of the sound comes to at the sample's rate.
  const int64_t remaining = source.frames - window.first;
  result.resampled_samples =
      got == window.count && got < remaining
          ? std::llround(double(remaining) * kSampleRateHz / source.rate)
          : static_cast<int64_t>(done);

  if (resampled.size() > length) {
    resampled.resize(length);
    result.fade_samples = std::min(static_cast<int>(length),
                                   static_cast<int>(std::lround(kFadeSeconds * kSampleRateHz)));
    for (int i = 0; i < result.fade_samples; ++i) {
      resampled[length - 1 - static_cast<size_t>(i)] *= float(i) / result.fade_samples;
    }
  }
  result.samples.assign(length, 128);
  for (size_t i = 0; i < resampled.size(); ++i) {
    const long level = std::lround(128 + 127.5 * resampled[i]);
    result.samples[i] = static_cast<uint8_t>(std::clamp(level, 0L, 255L));
  }
  return result;
}

std::string sample_report(const SoundSource& source, const SampleImport& sample,
                          double from_seconds) {
  std::string fit;
  if (from_seconds > 0) {
    char from[48];
    std::snprintf(from, sizeof from, "from %.3f s on, ", from_seconds);
    fit = from;
  }
  if (sample.decoded_frames >= 0) {
    fit += "cut short in the file at frame " + std::to_string(sample.decoded_frames) +
           " and padded from there with silence (--pad-cut), ";
  }
  if (sample.fade_samples > 0) {
    fit += "cut to " + std::to_string(sample.samples.size()) + " with a fade-out over the last " +
           std::to_string(sample.fade_samples);
  } else if (size_t(sample.resampled_samples) < sample.samples.size()) {
    fit += "padded with " + std::to_string(sample.samples.size() - sample.resampled_samples) +
           " of silence";
  } else {
    fit += "the length exactly";
  }
  char numbers[160];
  const std::string frames =
      source.frames < 0 ? "an unknown number of" : std::to_string(source.frames);
  std::snprintf(numbers, sizeof numbers, ", %d Hz, %d channel%s, %s frames); resampled by %.5f to %lld, ",
                source.rate, source.channels, source.channels == 1 ? "" : "s",
                frames.c_str(), double{kSampleRateHz} / source.rate,
                static_cast<long long>(sample.resampled_samples));
  return std::to_string(sample.samples.size()) + " samples, mono, unsigned 8-bit, " +
         std::to_string(kSampleRateHz) + " Hz, from " + source.name + " (" + source.format +
         numbers + fit;
}

std::string sample_wav_bytes(const std::vector<uint8_t>& samples) {
  const auto size = static_cast<uint32_t>(samples.size());
  const uint32_t pad = size & 1;  // a RIFF chunk of odd size is followed by a pad byte
  std::string out = "RIFF";
  put(out, 4 + 8 + 16 + 8 + size + pad, 4);
  out += "WAVEfmt ";
  put(out, 16, 4);
  put(out, 1, 2);  // PCM
  put(out, 1, 2);  // mono
  put(out, kSampleRateHz, 4);
  put(out, kSampleRateHz, 4);  // bytes a second
  put(out, 1, 2);              // bytes a frame
  put(out, 8, 2);              // bits a sample
  out += "data";
  put(out, size, 4);
  out.append(samples.begin(), samples.end());
  if (pad) out.push_back('\0');
  return out;
}

}  // namespace show_import
