// --record: every displayed frame as DIR/NNNNNN.png. The frames are packed on worker threads so
// that a recording keeps up with a headless run; each file is the same whatever the threads do.
// The first frame that cannot be written ends the recording: a full disk leaves the frames
// before it and no trail of failed files.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "emulator/pc.h"

namespace host {

class FrameRecorder {
 public:
  FrameRecorder(std::string dir, bool scanlines);
  ~FrameRecorder();
  FrameRecorder(const FrameRecorder&) = delete;
  FrameRecorder& operator=(const FrameRecorder&) = delete;

  // Takes a copy of the frame; waits while the workers are too far behind. Does nothing once
  // a frame could not be written.
  void add(const emulator::DisplayFrame& frame);
  // Waits until every frame is written; false with error() set when one could not be.
  bool finish();
  // The first frame that could not be written, with the system's reason.
  const std::string& error() const { return error_; }

 private:
  struct Job {
    uint64_t number = 0;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // the picture's rows only, one after another
  };

  void work();

  std::string dir_;
  bool scanlines_ = false;
  size_t max_queued_ = 0;
  std::mutex mutex_;
  std::condition_variable job_ready_;
  std::condition_variable space_free_;
  std::deque<Job> jobs_;
  std::vector<std::vector<uint32_t>> spare_pixels_;
  bool finishing_ = false;
  std::string error_;
  std::vector<std::thread> workers_;
};

}  // namespace host
