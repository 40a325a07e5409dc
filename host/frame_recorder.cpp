/*
 * Turns displayed frames into numbered PNG files on one to four worker threads. The caller's
 * thread copies a frame's visible rows into a job and queues it; a worker takes the job, writes
 * the file and hands the pixel buffer back for reuse. The queue, the spare buffers, the finishing
 * flag and the error text are shared under one mutex.
 */
#include "host/frame_recorder.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>

#include "host/png_writer.h"

namespace host {

namespace {

// The cores this process may run on: a run pinned to two should not queue four packers.
unsigned usable_cores() {
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return std::thread::hardware_concurrency();
  return static_cast<unsigned>(CPU_COUNT(&cores));
}

}  // namespace

FrameRecorder::FrameRecorder(std::string dir, bool scanlines)
    : dir_(std::move(dir)), scanlines_(scanlines) {
  // hardware_concurrency may return 0, which the clamp lifts to one worker. Eight cores give four
  // workers and a queue of eight frames.
  const unsigned workers = std::clamp(usable_cores(), 1u, 4u);
  max_queued_ = 2 * workers;
  for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

FrameRecorder::~FrameRecorder() {
  finish();
}

// Not to be called after finish(), when no worker is left to take the job.
void FrameRecorder::add(const emulator::DisplayFrame& frame) {
  Job job;
  {
    std::unique_lock lock(mutex_);
    space_free_.wait(lock, [this] { return jobs_.size() < max_queued_; });
    if (!error_.empty()) return;
    if (!spare_pixels_.empty()) {
      job.pixels = std::move(spare_pixels_.back());
      spare_pixels_.pop_back();
    }
  }
  // Only the rows the picture shows, and outside the lock, so that the packers go on meanwhile.
  const PictureRows rows = picture_rows(frame, scanlines_);
  const size_t width = static_cast<size_t>(frame.width);
  job.number = frame.number;
  job.width = frame.width;
  job.height = rows.height;
  job.pixels.resize(width * rows.height);
  for (int y = 0; y < rows.height; ++y) {
    // line_step skips source lines: at width 320 and step 2, row 3 starts at pixel 3 * 2 * 320 =
    // 1920.
    const uint32_t* line = frame.rgb + static_cast<size_t>(y) * rows.line_step * width;
    std::copy(line, line + width, job.pixels.begin() + static_cast<ptrdiff_t>(y * width));
  }
  std::lock_guard lock(mutex_);
  jobs_.push_back(std::move(job));
  job_ready_.notify_one();
}

bool FrameRecorder::finish() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so that a worker between its test and its sleep cannot miss the wake-up.
    finishing_ = true;
  }
  job_ready_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  // Emptied so that the destructor's second call finds nothing to join.
  workers_.clear();
  return error_.empty();
}

void FrameRecorder::work() {
  PngWriter writer(PngPacking::fast);
  std::unique_lock lock(mutex_);
  while (true) {
    job_ready_.wait(lock, [this] { return !jobs_.empty() || finishing_; });
    // Reached with an empty queue only when finishing, so frames still queued at finish() are
    // handled first.
    if (jobs_.empty()) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    space_free_.notify_one();
    // After a fault the jobs are still taken off, unwritten, or add() could wait for space
    // forever.
    if (!error_.empty()) {
      spare_pixels_.push_back(std::move(job.pixels));
      continue;
    }
    lock.unlock();
    char name[32];
    // Frame 42 gives "/000042.png"; even a 20-digit number fits the buffer.
    std::snprintf(name, sizeof name, "/%06llu.png", static_cast<unsigned long long>(job.number));
    const bool written = writer.write_rows(dir_ + name, job.pixels.data(), job.width, job.height);
    lock.lock();
    if (!written && error_.empty()) error_ = writer.error();
    spare_pixels_.push_back(std::move(job.pixels));
  }
}

}  // namespace host
