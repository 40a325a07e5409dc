/*
 * Works out which part of a picture goes where on an area of 5:6 pixels, and resamples it there
 * with a Lanczos filter. plan_fit decides the geometry in the file's pixels, scale_denominator
 * uses it to tell how much smaller a picture may be decoded, and plan_fit_decoded converts it to
 * the pixels at hand. scale_onto_area then filters across and down in linear light with
 * premultiplied alpha. Its result may still be transparent, which flatten_onto_black ends.
 */
#include "tools/import/screen_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace show_import {
namespace {

using Lanes = float __attribute__((vector_size(16)));

// With this shape 320 x 200 pixels measure 1600 by 1200, a 4:3 screen; source pixels are taken as
// square.
constexpr double kPixelWidth = 5;   // the screen's pixel shape, width to height
constexpr double kPixelHeight = 6;
constexpr double kLobes = 3;

double sinc(double x) {
  // The limit at 0, where the formula would divide 0 by 0.
  if (x == 0) return 1;
  const double px = M_PI * x;
  return std::sin(px) / px;
}

double lanczos(double x) {
  return std::fabs(x) < kLobes ? sinc(x) * sinc(x / kLobes) : 0;
}

// The taps of one output sample: the first source index and a weight for each one after it.
struct Taps {
  int first = 0;
  std::vector<float> weights;
};

// Output sample i covers the source from start + i * step to start + (i + 1) * step.
std::vector<Taps> filter_taps(double start, double length, int outputs, int source_size) {
  const double step = length / outputs;
  // When shrinking, the filter widens with the step so that every source pixel counts; when
  // enlarging it keeps its own width. From 640 to 320 the step is 2 and the reach 6, so output 10
  // is centred on 21 and takes source pixels 15 to 27.
  const double widen = std::max(step, 1.0);
  const double reach = kLobes * widen;
  std::vector<Taps> all(static_cast<size_t>(outputs));
  for (int i = 0; i < outputs; ++i) {
    const double centre = start + (i + 0.5) * step;
    // Taps are held within the picture, not within the plan's window, so pixels just outside a cut
    // still help to filter its edge.
    const int first = std::max(0, static_cast<int>(std::floor(centre - reach)));
    const int last = std::min(source_size - 1, static_cast<int>(std::ceil(centre + reach)));
    Taps& taps = all[static_cast<size_t>(i)];
    taps.first = first;
    double sum = 0;
    for (int s = first; s <= last; ++s) {
      const double w = lanczos((s + 0.5 - centre) / widen);
      taps.weights.push_back(static_cast<float>(w));
      sum += w;
    }
    // Brings the weights to a sum of 1, without which flat areas would change in brightness, above
    // all at the borders where taps are missing.
    for (float& w : taps.weights) w = static_cast<float>(w / sum);
  }
  return all;
}

float srgb_to_linear(double v) {
  return static_cast<float>(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
}

uint8_t linear_to_srgb(float v) {
  // The filter's negative lobes can overshoot below 0 or above 1, and such a value would not fit
  // the byte.
  const double c = std::clamp(static_cast<double>(v), 0.0, 1.0);
  const double s = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
  return static_cast<uint8_t>(std::lround(s * 255));
}

}  // namespace

FitPlan plan_fit(int source_width, int source_height, int area_width, int area_height,
                 AspectRule rule) {
  FitPlan plan{0, 0, double(source_width), double(source_height), 0, 0, area_width, area_height};
  // A picture already made for the area is taken pixel for pixel, its shape being the area's.
  if (rule == AspectRule::stretch || (source_width == area_width && source_height == area_height)) {
    return plan;
  }
  const double source_aspect = double(source_width) / source_height;
  const double area_aspect = area_width * kPixelWidth / (area_height * kPixelHeight);
  // A 1600 x 900 source has aspect 1.778 against the screen's 1.333, so it is wider. Under fit it
  // becomes 320 x 150 at row 25, with bars above and below; under a cut its middle 1200 x 900 from
  // column 200 fills the screen.
  const bool wider = source_aspect > area_aspect;
  if (rule == AspectRule::fit) {
    if (wider) {
      // At least 1, as a very long, thin picture would round to no rows at all.
      plan.target_height = std::max(
          1, int(std::lround(area_width * kPixelWidth / (source_aspect * kPixelHeight))));
      plan.target_y = (area_height - plan.target_height) / 2;
    } else {
      plan.target_width = std::max(
          1, int(std::lround(area_height * kPixelHeight * source_aspect / kPixelWidth)));
      plan.target_x = (area_width - plan.target_width) / 2;
    }
  } else if (wider) {
    plan.source_width = source_height * area_aspect;
    plan.source_x = (source_width - plan.source_width) / 2;
  } else {
    plan.source_height = source_width / area_aspect;
    plan.source_y = (source_height - plan.source_height) / 2;
  }
  return plan;
}

// Finds the strongest reduction that still leaves at least one decoded pixel for each target pixel
// in both directions. For 1600 x 900 fitted to 320 x 150, an eighth gives only 200 columns, while
// a quarter gives 400 x 225, so the answer is 4.
int scale_denominator(int source_width, int source_height, int area_width, int area_height,
                      AspectRule rule) {
  const FitPlan plan = plan_fit(source_width, source_height, area_width, area_height, rule);
  for (int denominator : {8, 4, 2}) {
    // Reduced sizes are rounded up, so 901 rows at a half count as 451.
    const int width = (source_width + denominator - 1) / denominator;
    const int height = (source_height + denominator - 1) / denominator;
    if (plan.source_width * width / source_width >= plan.target_width &&
        plan.source_height * height / source_height >= plan.target_height) {
      return denominator;
    }
  }
  return 1;
}

FitPlan plan_fit_decoded(const RgbaImage& source, int area_width, int area_height,
                         AspectRule rule) {
  const int full_width = source.full_width ? source.full_width : source.width;
  const int full_height = source.full_height ? source.full_height : source.height;
  // Planned from the full size, since the rounded decoded size may have a slightly different shape
  // and could miss or wrongly meet the pixel-for-pixel case.
  FitPlan plan = plan_fit(full_width, full_height, area_width, area_height, rule);
  if (full_width != source.width || full_height != source.height) {
    const double across = double(source.width) / full_width;
    const double down = double(source.height) / full_height;
    // Only the source window is converted: a cut from column 200, 1200 wide, of a 1600-wide file
    // decoded at 800 starts at column 100 and is 600 wide. The target is in screen pixels already.
    plan.source_x *= across;
    plan.source_width *= across;
    plan.source_y *= down;
    plan.source_height *= down;
  }
  return plan;
}

RgbaImage scale_onto_area(const RgbaImage& source, const FitPlan& plan, int area_width,
                          int area_height) {
  std::array<float, 256> linear{};
  for (int v = 0; v < 256; ++v) linear[static_cast<size_t>(v)] = srgb_to_linear(v / 255.0);

  const std::vector<Taps> across =
      filter_taps(plan.source_x, plan.source_width, plan.target_width, source.width);
  const std::vector<Taps> down =
      filter_taps(plan.source_y, plan.source_height, plan.target_height, source.height);
  // The first and last taps move only downwards from one output row to the next, so the first and
  // last output rows bound all the source rows needed.
  const int rows_first = down.front().first;
  const int rows_end = down.back().first + static_cast<int>(down.back().weights.size());

  // Across first, on the source rows that the vertical taps reach: premultiplied linear light.
  // Each source pixel as red, green and blue in linear light and a 1 for alpha, so that one
  // multiply-add of four lanes (SSE natively, WebAssembly's SIMD in the page) does what the
  // plain sums r += w * alpha * R ... a += w * alpha do, each lane in the same order.
  const size_t width = static_cast<size_t>(plan.target_width);
  std::vector<float> narrow(static_cast<size_t>(rows_end - rows_first) * width * 4);
  std::vector<Lanes> row_linear(static_cast<size_t>(source.width));
  std::vector<float> row_alpha(static_cast<size_t>(source.width));
  for (int y = rows_first; y < rows_end; ++y) {
    const uint8_t* row = &source.rgba[static_cast<size_t>(y) * source.width * 4];
    for (size_t x = 0; x < row_linear.size(); ++x) {
      const uint8_t* p = row + 4 * x;
      row_linear[x] = Lanes{linear[p[0]], linear[p[1]], linear[p[2]], 1.0f};
      row_alpha[x] = p[3] * (1.0f / 255);
    }
    float* out = &narrow[static_cast<size_t>(y - rows_first) * width * 4];
    for (size_t x = 0; x < width; ++x) {
      const Taps& taps = across[x];
      Lanes sum = {0, 0, 0, 0};
      const Lanes* p = &row_linear[static_cast<size_t>(taps.first)];
      const float* alpha = &row_alpha[static_cast<size_t>(taps.first)];
      for (size_t k = 0; k < taps.weights.size(); ++k) {
        // Weighting by alpha keeps the hidden colour of transparent pixels from bleeding into
        // their neighbours; the lane of ones adds up to the alpha itself.
        const float wa = taps.weights[k] * alpha[k];
        sum += wa * p[k];
      }
      for (int c = 0; c < 4; ++c) out[4 * x + c] = sum[c];
    }
  }

  RgbaImage area;
  area.width = area_width;
  area.height = area_height;
  // Whatever the target does not cover stays black with alpha 0.
  area.rgba.assign(static_cast<size_t>(area_width) * area_height * 4, 0);
  std::vector<float> sum(width * 4);
  for (int ty = 0; ty < plan.target_height; ++ty) {
    const Taps& taps = down[static_cast<size_t>(ty)];
    std::fill(sum.begin(), sum.end(), 0.0f);
    for (size_t k = 0; k < taps.weights.size(); ++k) {
      const float w = taps.weights[k];
      // narrow starts at source row rows_first, so that row is taken off the tap's index.
      const float* in = &narrow[static_cast<size_t>(taps.first + int(k) - rows_first) * width * 4];
      for (size_t i = 0; i < width * 4; ++i) sum[i] += w * in[i];
    }
    uint8_t* out = &area.rgba[(static_cast<size_t>(plan.target_y + ty) * area_width +
                               static_cast<size_t>(plan.target_x)) * 4];
    for (size_t x = 0; x < width; ++x) {
      const float a = std::clamp(sum[4 * x + 3], 0.0f, 1.0f);
      for (int c = 0; c < 3; ++c) {
        // Dividing by alpha undoes the premultiplying: a red sum of 0.5 at alpha 0.5 is full red
        // again. Alpha 0 has no colour to recover and gives black.
        out[4 * x + c] = a > 0 ? linear_to_srgb(sum[4 * x + c] / a) : 0;
      }
      out[4 * x + 3] = static_cast<uint8_t>(std::lround(a * 255));
    }
  }
  return area;
}

void flatten_onto_black(RgbaImage& image) {
  for (size_t i = 0; i < image.rgba.size(); i += 4) {
    uint8_t* p = &image.rgba[i];
    // The 127 rounds to the nearest level: 200 at alpha 128 becomes 25727 / 255, or 100. At alpha
    // 255 the value is unchanged, so flattening twice does no harm.
    for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * p[3] + 127) / 255);
    p[3] = 255;
  }
}

}  // namespace show_import
