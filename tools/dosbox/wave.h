// Sound files and how well a capture matches the sample that the card was given.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dosbox_compare {

struct Wave {
  uint32_t rate_hz = 0;
  std::vector<float> samples;  // mono (channels averaged), silence at 0
};

// Reads an 8-bit (unsigned) or 16-bit (signed) PCM WAV; throws std::runtime_error otherwise.
Wave read_wave(const std::string& path);

// The sample as the card's DAC holds it, sample after sample for period_ns each, looked at
// rate_hz times a second: what a capture at rate_hz hears of one playback.
std::vector<float> held_at_rate(const std::vector<float>& sample, double period_ns,
                                uint32_t rate_hz);

struct Hearing {
  double correlation = 0;  // Pearson correlation at the best place
  size_t position = 0;     // where in the capture it is, in its samples
};

// Every place in capture where the template starts with a correlation of at least threshold,
// the best of each stretch one template long; in capture order.
std::vector<Hearing> find_template(const std::vector<float>& capture,
                                   const std::vector<float>& templ, double threshold);

// The best correlation anywhere (also when it is below any threshold).
Hearing best_match(const std::vector<float>& capture, const std::vector<float>& templ);

// One playback of the template heard window by window: a capture that plays a little faster or
// slower than the template (DOSBox plays about 0.05 % slow) drifts against it by more than a
// sample over a long sound, which a single correlation of the whole does not survive; each
// window is found near where the one before ended.
struct Playback {
  size_t position = 0;  // where the template's start is in the capture
  double worst = 1;     // the lowest correlation of a window that holds sound
  double rate = 1;      // the capture's samples per template sample
  bool whole = false;   // every window with sound correlates at least at the threshold
  size_t heard = 1;     // windows heard in order from the first with sound
};

// The playbacks of templ in capture, in capture order: each place where a window of templ
// correlates at least at threshold starts one (its first window with sound), followed window by
// window. A playback cut short is there, not whole, once a tenth of its windows were heard.
std::vector<Playback> find_playbacks(const std::vector<float>& capture,
                                     const std::vector<float>& templ, size_t window,
                                     double threshold);

}  // namespace dosbox_compare
