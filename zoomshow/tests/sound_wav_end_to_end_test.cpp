// Whole runs of the zoomshow executable with its sound written to a WAV file: the sample must be
// heard where the show plays it, at the card's rate, and nowhere else.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "machine/program_info.h"
#include "host/content/formats/wav_file.h"
#include "zoomshow/image.h"

extern const machine::ProgramInfo kProgram;

namespace zoomshow {
namespace {

constexpr int64_t kOutputRateHz = 48000;
constexpr int64_t kSamplePeriodNs = 153000;  // time constant 103: 1,000,000 / 153 Hz

struct Wav {
  uint16_t channels = 0;
  uint32_t rate_hz = 0;
  uint16_t bits = 0;
  std::vector<int16_t> samples;
};

uint16_t le16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

bool read_wav(const std::string& path, Wav& wav) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  content_tools::WavFile file;
  content_tools::ContentFault fault{path, 0, "", ""};
  if (!content_tools::read_wav(bytes, file, fault)) {
    ADD_FAILURE() << fault.message();
    return false;
  }
  wav.channels = file.channels;
  wav.rate_hz = file.rate_hz;
  wav.bits = file.bits;
  wav.samples.resize(file.data.size() / 2);
  for (size_t i = 0; i < wav.samples.size(); ++i) {
    wav.samples[i] = static_cast<int16_t>(le16(file.data, 2 * i));
  }
  return true;
}

// A file of this process in the temporary directory: ctest runs the cases side by side.
// The files the runs write, removed when the tests end, however a test ends.
struct TempFiles {
  std::set<std::string> paths;
  ~TempFiles() {
    for (const std::string& path : paths) std::remove(path.c_str());
  }
};

std::string temp_path(const std::string& name) {
  static TempFiles made;
  const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "_" + name;
  made.paths.insert(path);
  return path;
}

int run_zoomshow(const std::string& options) {
  const std::string command = std::string(ZOOMSHOW_EXECUTABLE) + " " + options + " > " +
                              temp_path("zoomshow_sound_run.txt") + " 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The packed sample as the card's held output reaches 48 kHz, for a playback that began
// phase_ns before an output sample's time: that output sample hears the first byte.
std::vector<double> expected_playback(int64_t phase_ns) {
  const uint8_t* sample = kProgram.image + offsetof(ZoomImage, sample);
  std::vector<double> out;
  for (int64_t j = 0;; ++j) {
    const int64_t k = (j * 1000000000 / kOutputRateHz + phase_ns) / kSamplePeriodNs;
    if (k >= kSampleBytes) break;
    out.push_back(sample[k] - 128.0);
  }
  return out;
}

// The expected playback at phases a microsecond apart over one output period.
std::vector<std::vector<double>> expected_playbacks() {
  std::vector<std::vector<double>> refs;
  for (int64_t phase_ns = 0; phase_ns < 1000000000 / kOutputRateHz; phase_ns += 1000) {
    refs.push_back(expected_playback(phase_ns));
  }
  return refs;
}

// Normalised correlation of n output samples from at with a reference.
double correlation(const std::vector<int16_t>& heard, size_t at, const std::vector<double>& ref,
                   size_t n) {
  double sum_xy = 0, sum_xx = 0, sum_yy = 0;
  for (size_t i = 0; i < n; ++i) {
    const double x = heard[at + i], y = ref[i];
    sum_xy += x * y;
    sum_xx += x * x;
    sum_yy += y * y;
  }
  return sum_xx > 0 && sum_yy > 0 ? sum_xy / std::sqrt(sum_xx * sum_yy) : 0;
}

// The reference whose phase matches the first tenth of a second from at best.
const std::vector<double>& best_phase(const std::vector<int16_t>& heard, size_t at,
                                      const std::vector<std::vector<double>>& refs, double& best) {
  const size_t probe = kOutputRateHz / 10;
  size_t best_index = 0;
  best = -1;
  for (size_t i = 0; i < refs.size(); ++i) {
    const double c = correlation(heard, at, refs[i], probe);
    if (c > best) {
      best = c;
      best_index = i;
    }
  }
  return refs[best_index];
}

// Where playbacks begin: output samples where sound follows silence and the next tenth of a
// second is the sample's opening.
std::vector<size_t> playback_starts(const std::vector<int16_t>& heard,
                                    const std::vector<std::vector<double>>& refs) {
  const size_t probe = kOutputRateHz / 10;
  std::vector<size_t> starts;
  for (size_t j = 1; j + probe <= heard.size(); ++j) {
    if (heard[j - 1] != 0 || heard[j] == 0) continue;
    if (!starts.empty() && j < starts.back() + probe) continue;
    if (correlation(heard, j, refs[0], probe) < 0.5) continue;  // quick rejection
    double c = 0;
    best_phase(heard, j, refs, c);
    if (c > 0.99) starts.push_back(j);
  }
  return starts;
}

size_t last_sound(const std::vector<int16_t>& heard, size_t from, size_t end) {
  size_t last = from;
  for (size_t j = from; j < end; ++j) {
    if (heard[j] != 0) last = j;
  }
  return last;
}

size_t last_sound(const std::vector<double>& ref) {
  size_t last = 0;
  for (size_t j = 0; j < ref.size(); ++j) {
    if (ref[j] != 0) last = j;
  }
  return last;
}

TEST(ZoomShowSound, WavHoldsTheSampleBeforeTheStampsAndOncePerPass) {
  if (std::string(ZOOMSHOW_EXECUTABLE).empty()) GTEST_SKIP() << "no zoomshow executable built";
  const std::string wav_path = temp_path("zoomshow_sound.wav");
  ASSERT_EQ(run_zoomshow("--headless --keys 0:y,0:2,0:7,20000:space --wav " + wav_path), 0);
  Wav wav;
  ASSERT_TRUE(read_wav(wav_path, wav));
  EXPECT_EQ(wav.channels, 1);
  EXPECT_EQ(wav.rate_hz, 48000u);
  EXPECT_EQ(wav.bits, 16);
  const std::vector<int16_t>& heard = wav.samples;
  ASSERT_GT(heard.size(), static_cast<size_t>(20 * kOutputRateHz)) << "the run lasts past 20 s";

  const std::vector<std::vector<double>> refs = expected_playbacks();
  const std::vector<size_t> starts = playback_starts(heard, refs);
  // One playback before the stamps, then one per pass; the key at 20 s ends the pass under way.
  ASSERT_GE(starts.size(), 3u);
  for (size_t j = 0; j < starts[0]; ++j) ASSERT_EQ(heard[j], 0) << "sound before the first start";

  const size_t playback_samples = refs[0].size();
  for (size_t i = 0; i < starts.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "playback " << i << " from " << starts[i] << " ("
                                      << starts[i] * 1000 / kOutputRateHz << " ms)");
    const size_t end = i + 1 < starts.size() ? starts[i + 1] : heard.size();
    double opening = 0;
    const std::vector<double>& ref = best_phase(heard, starts[i], refs, opening);
    if (end - starts[i] < playback_samples) {
      // Only the playback before the stamps may be cut short, by the first pass restarting it.
      ASSERT_EQ(i, 0u) << "cut short";
      EXPECT_GT(correlation(heard, starts[i], ref, end - starts[i]), 0.9);
      continue;
    }
    // The whole sample at the card's rate (a second block may start a little late), about 3.9 s,
    // then silence.
    EXPECT_GT(correlation(heard, starts[i], ref, playback_samples), 0.9);
    const double heard_ms = (last_sound(heard, starts[i], end) - starts[i]) * 1000.0 / 48000;
    const double expected_ms = last_sound(ref) * 1000.0 / 48000;
    EXPECT_NEAR(heard_ms, expected_ms, 1.0);
    EXPECT_NEAR(heard_ms, 3900, 100);
  }
  EXPECT_LT(starts.back(), static_cast<size_t>(20 * kOutputRateHz))
      << "no pass starts after the key";
}

TEST(ZoomShowSound, TheSameRunGivesTheSameSamples) {
  if (std::string(ZOOMSHOW_EXECUTABLE).empty()) GTEST_SKIP() << "no zoomshow executable built";
  Wav runs[2];
  for (int i = 0; i < 2; ++i) {
    const std::string wav_path = temp_path("zoomshow_again" + std::to_string(i) + ".wav");
    ASSERT_EQ(run_zoomshow("--headless --keys 0:y,0:2,0:7,9000:space --wav " + wav_path), 0);
    ASSERT_TRUE(read_wav(wav_path, runs[i]));
  }
  ASSERT_GT(runs[0].samples.size(), static_cast<size_t>(9 * kOutputRateHz));
  EXPECT_TRUE(runs[0].samples == runs[1].samples);
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A run that nothing hears makes no samples, and must not play, time or interrupt otherwise.
TEST(ZoomShowSound, TheTraceIsTheSameWhetherTheSoundIsHeardOrNot) {
  if (std::string(ZOOMSHOW_EXECUTABLE).empty()) GTEST_SKIP() << "no zoomshow executable built";
  const std::string run = "--headless --keys 0:y,0:2,0:7,9000:space --trace ";
  const std::string unheard = temp_path("zoomshow_unheard.jsonl");
  const std::string heard = temp_path("zoomshow_heard.jsonl");
  ASSERT_EQ(run_zoomshow(run + unheard), 0);
  ASSERT_EQ(run_zoomshow(run + heard + " --wav " + temp_path("zoomshow_heard.wav")), 0);
  const std::string trace = file_bytes(unheard);
  EXPECT_NE(trace.find(R"("ev":"irq","line":7})"), std::string::npos)
      << "the card's end of block is in the trace";
  EXPECT_TRUE(trace == file_bytes(heard)) << "the traces differ";
}

TEST(ZoomShowSound, WavIsSilentWithoutACard) {
  if (std::string(ZOOMSHOW_EXECUTABLE).empty()) GTEST_SKIP() << "no zoomshow executable built";
  const std::string wav_path = temp_path("zoomshow_silent.wav");
  ASSERT_EQ(run_zoomshow("--headless --sb none --keys 0:y,0:2,0:7,30000:space --wav " + wav_path),
            0);
  Wav wav;
  ASSERT_TRUE(read_wav(wav_path, wav));
  EXPECT_GT(wav.samples.size(), static_cast<size_t>(30 * kOutputRateHz)) << "as long as the run";
  EXPECT_EQ(std::count(wav.samples.begin(), wav.samples.end(), 0),
            static_cast<std::ptrdiff_t>(wav.samples.size()));
}

}  // namespace
}  // namespace zoomshow
