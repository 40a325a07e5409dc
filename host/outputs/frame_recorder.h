// --record: every displayed frame as DIR/NNNNNN.png. The frames are packed and written on worker
// threads (and by the caller while it waits for them) so that a recording keeps up with a headless
// run, each into a file without a name; the caller's thread names them in frame order, a fixed
// number of frames behind. A frame that cannot be written or named stops the writing ahead: the
// files of later frames are dropped and the frames are written one after another from there, each
// under a temporary name renamed into place, as if there had been no threads. So a full disk always
// stops the recording at the same frame, with every frame before it in place and none after it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "emulator/pc.h"

namespace host {

class PngWriter;

class FrameRecorder {
 public:
  FrameRecorder(std::string dir, bool scanlines);
  ~FrameRecorder();
  FrameRecorder(const FrameRecorder&) = delete;
  FrameRecorder& operator=(const FrameRecorder&) = delete;

  // Takes a copy of the frame and writes the oldest packed frame once enough wait, waiting for
  // its packer if need be. False once a frame could not be written; nothing more is written.
  bool add(const emulator::DisplayFrame& frame);
  // Writes every frame that waits, in order; false with error() set when one could not be.
  bool finish();
  // The first frame that could not be written, with the system's reason.
  const std::string& error() const { return error_; }
  // The digits of a frame's name (6 unless the run may pass frame 999,999), so that the names
  // sort in frame order.
  void set_name_digits(int digits) { name_digits_ = digits; }

 private:
  struct Job {
    uint64_t number = 0;
    int width = 0;
    int height = 0;
    // A frame drawn with one palette: its rows of colour numbers, each after a filter byte, and
    // the palette's 256 colours. Otherwise the rows' pixels.
    bool indexed = false;
    std::vector<uint8_t> rows;
    std::vector<uint32_t> palette;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> png;      // the file, once packed
    bool packed = false;
    int fd = -1;  // the file written without a name, or -1
  };

  void work();
  // Packs job, and writes it into a file without a name when write.
  void pack(Job& job, PngWriter& writer, bool write);
  // Takes the next frame nobody packs and packs it, the lock released meanwhile.
  void pack_next(std::unique_lock<std::mutex>& lock, PngWriter& writer);
  // Waits until the oldest frame is packed and writes it: false when it cannot be written.
  bool write_oldest();
  // From here on frames are written one by one by the caller: drops the files written ahead.
  void write_in_turn();
  void stop_workers();
  void close_files();

  std::string dir_;
  int dir_fd_ = -1;
  // Whether frames are written into files without a name, which the workers write ahead.
  bool ahead_ = false;
  std::unique_ptr<PngWriter> own_writer_;  // the caller's, for the frames it packs
  bool scanlines_ = false;
  size_t max_queued_ = 0;
  std::mutex mutex_;
  std::condition_variable job_ready_;
  std::condition_variable job_packed_;
  std::deque<Job> jobs_;  // in frame order; the first `claimed_` are packed or being packed
  size_t claimed_ = 0;
  std::vector<Job> spare_;  // buffers of written frames, for the next
  bool stopping_ = false;
  std::string error_;
  int name_digits_ = 6;
  std::vector<std::thread> workers_;
};

}  // namespace host
