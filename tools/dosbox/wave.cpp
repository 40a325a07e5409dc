/*
 * Turns recordings and samples into mono floats and finds where one sounds in the other by Pearson
 * correlation. An FFT scores every position of a template at once, and the searches pick places
 * out of those scores. Following a playback uses the FFT only to find its first window with sound;
 * the neighbouring windows are then tried directly at a few offsets, each from the place found for
 * the one before. Positions and lengths count samples, so capture and template must come at about
 * the same rate.
 */
#include "tools/dosbox/wave.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "host/content/formats/wav_file.h"

namespace dosbox_compare {
namespace {

uint32_t little_endian(const uint8_t* p, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

// Works in place and needs a power of two as length, because the halves are merged in doubling
// steps. The inverse also divides by n, so forward then inverse gives the input back.
void fft(std::vector<std::complex<double>>& a, bool inverse) {
  const size_t n = a.size();
  // j counts along with i but with its bits reversed: for n = 8, i = 1 gives j = 4 and i = 3 gives
  // j = 6. Swapping only when i < j keeps a pair from being swapped back.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t length = 2; length <= n; length <<= 1) {
    const double angle = 2 * M_PI / static_cast<double>(length) * (inverse ? 1 : -1);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    for (size_t start = 0; start < n; start += length) {
      std::complex<double> w(1);
      for (size_t k = 0; k < length / 2; ++k, w *= step) {
        const auto u = a[start + k];
        const auto v = a[start + k + length / 2] * w;
        a[start + k] = u + v;
        a[start + k + length / 2] = u - v;
      }
    }
  }
  if (inverse)
    for (auto& value : a) value /= static_cast<double>(n);
}

// The Pearson correlation of templ with the stretch of capture that starts at each place.
std::vector<double> correlations(const std::vector<float>& capture,
                                 const std::vector<float>& templ) {
  const size_t length = templ.size();
  if (length == 0 || capture.size() < length) return {};
  double mean = 0;
  for (float v : templ) mean += v;
  mean /= static_cast<double>(length);
  double template_energy = 0;
  for (float v : templ) template_energy += (v - mean) * (v - mean);

  // The transform treats its input as a ring. With room for capture and template together,
  // products that run past the capture's end meet zeros and do not wrap round to its start.
  size_t n = 1;
  while (n < capture.size() + length) n <<= 1;
  std::vector<std::complex<double>> x(n), t(n);
  for (size_t i = 0; i < capture.size(); ++i) x[i] = capture[i];
  // With the template's mean taken out, a constant offset in the capture adds nothing to the
  // products, so the capture's own mean need not be removed at each lag.
  for (size_t i = 0; i < length; ++i) t[i] = templ[i] - mean;
  fft(x, false);
  fft(t, false);
  for (size_t i = 0; i < n; ++i) x[i] *= std::conj(t[i]);
  fft(x, true);

  // Running sums give a stretch's sum and energy by one subtraction each, whatever the template's
  // length.
  std::vector<double> sum(capture.size() + 1), square_sum(capture.size() + 1);
  for (size_t i = 0; i < capture.size(); ++i) {
    sum[i + 1] = sum[i] + capture[i];
    square_sum[i + 1] = square_sum[i] + double(capture[i]) * capture[i];
  }
  std::vector<double> r(capture.size() - length + 1);
  for (size_t lag = 0; lag < r.size(); ++lag) {
    const double s = sum[lag + length] - sum[lag];
    const double energy = square_sum[lag + length] - square_sum[lag] - s * s / double(length);
    const double denominator = std::sqrt(energy * template_energy);
    // A flat template or stretch has no defined correlation and scores 0, and so does an energy
    // that rounding made negative, since its square root is NaN and fails the comparison.
    r[lag] = denominator > 1e-9 ? x[lag].real() / denominator : 0;
  }
  return r;
}

}  // namespace

Wave read_wave(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  content_tools::ContentFault fault{path, 0, "", ""};
  content_tools::WavFile wav;
  if (!content_tools::read_wav(bytes, wav, fault)) throw std::runtime_error(fault.message());
  if (wav.format != 1) throw std::runtime_error(path + ": not PCM");
  if (wav.channels < 1 || (wav.bits != 8 && wav.bits != 16)) {
    throw std::runtime_error(path + ": not 8-bit or 16-bit PCM");
  }
  const auto* data = reinterpret_cast<const uint8_t*>(wav.data.data());
  const size_t bytes_per_sample = wav.bits / 8u;
  const size_t frame_bytes = wav.channels * bytes_per_sample;
  Wave wave;
  wave.rate_hz = wav.rate_hz;
  // An incomplete frame at the end of the data is dropped.
  for (size_t f = 0; f + frame_bytes <= wav.data.size(); f += frame_bytes) {
    float mixed = 0;
    for (size_t c = 0; c < wav.channels; ++c) {
      const uint8_t* p = data + f + c * bytes_per_sample;
      // Both depths land on the 8-bit scale: the 8-bit value 64 and the 16-bit value C000h
      // (-16384) both become -64. The cast to int16_t restores the sign.
      mixed += wav.bits == 8 ? float(*p) - 128 : float(int16_t(little_endian(p, 2))) / 256;
    }
    wave.samples.push_back(mixed / float(wav.channels));
  }
  return wave;
}

std::vector<float> held_at_rate(const std::vector<float>& sample, double period_ns,
                                uint32_t rate_hz) {
  const double seconds = static_cast<double>(sample.size()) * period_ns / 1e9;
  // 1000 samples of 125000 ns last 0.125 s, which at 48000 Hz gives 6000 values, six for each
  // sample.
  std::vector<float> held(static_cast<size_t>(seconds * rate_hz));
  for (size_t i = 0; i < held.size(); ++i)
    held[i] = sample[static_cast<size_t>(static_cast<double>(i) * 1e9 / rate_hz / period_ns)];
  return held;
}

std::vector<Hearing> find_template(const std::vector<float>& capture,
                                   const std::vector<float>& templ, double threshold) {
  const std::vector<double> r = correlations(capture, templ);
  std::vector<Hearing> found;
  for (size_t lag = 0; lag < r.size(); ++lag) {
    if (r[lag] < threshold) continue;
    // The distance is taken from the best hit so far, which moves as better ones replace it. With
    // a template of 100, hits at 50 (0.8), 120 (0.9) and 200 (0.85) leave only the one at 120.
    if (!found.empty() && lag - found.back().position < templ.size()) {
      if (r[lag] > found.back().correlation) found.back() = {r[lag], lag};
    } else {
      found.push_back({r[lag], lag});
    }
  }
  return found;
}

Hearing best_match(const std::vector<float>& capture, const std::vector<float>& templ) {
  const std::vector<double> r = correlations(capture, templ);
  // Starts from correlation 0, so a capture with no positive correlation yields 0 at position 0.
  Hearing best;
  for (size_t lag = 0; lag < r.size(); ++lag)
    if (r[lag] > best.correlation) best = {r[lag], lag};
  return best;
}

namespace {

// The squared deviations from the mean, so a constant level counts as silence: 3, 3, 3 gives 27 -
// 81 / 3 = 0. count must not be 0.
double energy_of(const float* values, size_t count) {
  double sum = 0, square_sum = 0;
  for (size_t i = 0; i < count; ++i) {
    sum += values[i];
    square_sum += double(values[i]) * values[i];
  }
  return square_sum - sum * sum / double(count);
}

// The Pearson correlation of count values of a and b.
double correlation(const float* a, const float* b, size_t count) {
  double sum_a = 0, sum_b = 0;
  for (size_t i = 0; i < count; ++i) {
    sum_a += a[i];
    sum_b += b[i];
  }
  const double mean_a = sum_a / double(count), mean_b = sum_b / double(count);
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < count; ++i) {
    const double x = a[i] - mean_a, y = b[i] - mean_b;
    ab += x * y;
    aa += x * x;
    bb += y * y;
  }
  return aa > 1e-9 && bb > 1e-9 ? ab / std::sqrt(aa * bb) : 0;
}

// A window of the template whose sound is too quiet to correlate is passed over.
constexpr double kQuietEnergyPerSample = 1e-3;
// A playback cut short counts from a tenth of the template's windows heard in order.
constexpr size_t kLeastHeardPart = 10;
// How far a window may lie from where the window before it puts it, in capture samples.
constexpr long kSearchSamples = 16;

}  // namespace

std::vector<Playback> find_playbacks(const std::vector<float>& capture,
                                     const std::vector<float>& templ, size_t window,
                                     double threshold) {
  // Samples after the last full window are ignored; a window of 0 leaves no windows and so no
  // playbacks.
  const size_t windows = window ? templ.size() / window : 0;
  std::vector<bool> sounding(windows);
  size_t anchor = windows;
  for (size_t k = 0; k < windows; ++k) {
    sounding[k] =
        energy_of(templ.data() + k * window, window) > kQuietEnergyPerSample * double(window);
    if (sounding[k] && anchor == windows) anchor = k;
  }
  if (anchor == windows) return {};
  const std::vector<float> first(templ.begin() + long(anchor * window),
                                 templ.begin() + long((anchor + 1) * window));
  std::vector<Playback> playbacks;
  // Where the last window of the last playback that correlates (and all before it) starts.
  size_t heard_until = 0;
  for (const Hearing& start : find_template(capture, first, threshold)) {
    // Within a playback the first window's sound can come again; a new playback starts within
    // or after the last window of the one before that was heard.
    if (start.position <= heard_until && !playbacks.empty()) continue;
    // Window k's place in the capture, found from its neighbour's.
    std::vector<long> at(windows);
    // Places are signed, as a playback's start may lie before the capture's.
    at[anchor] = long(start.position);
    Playback playback;
    playback.worst = start.correlation;
    bool complete = true;
    // Needs the neighbour's place already set. Starting from where that window was really found
    // keeps drift from adding up: half a sample per window makes 50 over 100 windows, yet each
    // search looks only 16 to either side. A quiet window takes the expected place and returns 1.
    auto place = [&](size_t k, long expected) {
      long best_at = expected;
      double best = 1;
      if (sounding[k]) {
        // Below any correlation, so it survives only if no lag fits inside the capture.
        best = -2;
        for (long lag = expected - kSearchSamples; lag <= expected + kSearchSamples; ++lag) {
          if (lag < 0 || size_t(lag) + window > capture.size()) continue;
          const double r = correlation(templ.data() + k * window, capture.data() + lag, window);
          if (r > best) {
            best = r;
            best_at = lag;
          }
        }
        if (best == -2) complete = false;
        playback.worst = std::min(playback.worst, best);
      }
      at[k] = best_at;
      return best;
    };
    size_t until = start.position;
    bool broken = false;
    for (size_t k = anchor + 1; k < windows; ++k) {
      const double r = place(k, at[k - 1] + long(window));
      // Once broken, later windows still count towards worst but no longer towards heard or until.
      broken = broken || r < threshold;
      if (!broken) {
        until = size_t(at[k]);
        ++playback.heard;
      }
    }
    // Windows before the anchor are all quiet, so this only steps back to the template's start.
    for (size_t k = anchor; k-- > 0;) place(k, at[k + 1] - long(window));
    if (at[0] < 0) complete = false;
    playback.position = size_t(std::max(at[0], 0L));
    // First window at 10000 and fifth at 14002, with windows of 1000, give 4002 / 4000 = 1.0005.
    if (windows > 1)
      playback.rate = double(at[windows - 1] - at[0]) / double((windows - 1) * window);
    playback.whole = complete && playback.worst >= threshold;
    // A window's sound that comes again elsewhere is no playback.
    if (!playback.whole && playback.heard * kLeastHeardPart < windows) continue;
    // Set only for a playback that is kept, so a rejected start hides no later one.
    heard_until = until;
    playbacks.push_back(playback);
  }
  return playbacks;
}

}  // namespace dosbox_compare
