/*
 * Turns a directory of PNG files into parallel lists of paths and hashes. The paths are sorted
 * first, then four workers reduce and hash the files into slots fixed by index, and a last pass on
 * the calling thread drops the files of another size. So the result keeps name order whichever
 * worker ends first.
 */
#include "tools/dosbox/frame_sequence.h"

#include <algorithm>
#include <filesystem>
#include <future>
#include <stdexcept>

namespace dosbox_compare {

std::optional<Picture> read_frame(const std::string& path, const FrameFormat& format) {
  Picture picture = read_picture(path);
  if (picture.width != format.width || picture.height != format.height) return std::nullopt;
  if (format.halve_width) picture = halve_width(picture);
  if (format.halve_height) picture = halve_height(picture);
  round_to(picture, format.precision);
  return picture;
}

FrameSequence read_frame_sequence(const std::string& dir, const FrameFormat& format) {
  std::vector<std::string> paths;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error))
    if (entry.path().extension() == ".png") paths.push_back(entry.path().string());
  if (error) throw std::runtime_error(dir + ": " + error.message());
  // Directory iteration has no defined order. The sort is by text, so a 10 comes before a 9 unless
  // numbers are zero-padded.
  std::sort(paths.begin(), paths.end());

  // Decoding is most of the comparison's time: a few files at once.
  constexpr size_t kWorkers = 4;
  std::vector<uint64_t> hashes(paths.size());
  std::vector<std::vector<uint64_t>> rows(paths.size());
  // Not vector<bool>: its elements share bytes, and workers writing neighbouring ones would race.
  std::vector<char> wanted(paths.size());
  std::vector<std::future<void>> workers;
  for (size_t w = 0; w < kWorkers; ++w) {
    workers.push_back(std::async(std::launch::async, [&, w] {
      // Worker 1 takes files 1, 5, 9 and so on, so no slot has two writers.
      for (size_t i = w; i < paths.size(); i += kWorkers) {
        const std::optional<Picture> picture = read_frame(paths[i], format);
        wanted[i] = picture.has_value();
        if (!picture) continue;
        rows[i] = row_hashes(*picture);
        hashes[i] = rows_hash(rows[i], 0);
      }
    }));
  }
  // get rethrows what a worker threw, such as an unreadable file's error.
  for (auto& worker : workers) worker.get();

  FrameSequence sequence;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (!wanted[i]) continue;
    sequence.paths.push_back(paths[i]);
    sequence.hashes.push_back(hashes[i]);
    sequence.rows.push_back(std::move(rows[i]));
  }
  return sequence;
}

}  // namespace dosbox_compare
