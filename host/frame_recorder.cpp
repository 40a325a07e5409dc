#include "host/frame_recorder.h"

#include <algorithm>
#include <cstdio>

#include "host/png_writer.h"

namespace host {

FrameRecorder::FrameRecorder(std::string dir, bool scanlines)
    : dir_(std::move(dir)), scanlines_(scanlines) {
  const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  max_queued_ = 2 * workers;
  for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

FrameRecorder::~FrameRecorder() {
  finish();
}

void FrameRecorder::add(const machine::DisplayFrame& frame) {
  std::unique_lock lock(mutex_);
  space_free_.wait(lock, [this] { return jobs_.size() < max_queued_; });
  if (!error_.empty()) return;
  Job job;
  job.frame = frame;
  if (!spare_pixels_.empty()) {
    job.pixels = std::move(spare_pixels_.back());
    spare_pixels_.pop_back();
  }
  job.pixels.assign(frame.rgb, frame.rgb + static_cast<size_t>(frame.width) * frame.height);
  job.frame.rgb = job.pixels.data();
  jobs_.push_back(std::move(job));
  job_ready_.notify_one();
}

bool FrameRecorder::finish() {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
  }
  job_ready_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
  return error_.empty();
}

void FrameRecorder::work() {
  PngWriter writer(PngPacking::fast);
  std::unique_lock lock(mutex_);
  while (true) {
    job_ready_.wait(lock, [this] { return !jobs_.empty() || finishing_; });
    if (jobs_.empty()) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    space_free_.notify_one();
    if (!error_.empty()) {
      spare_pixels_.push_back(std::move(job.pixels));
      continue;
    }
    lock.unlock();
    char name[32];
    std::snprintf(name, sizeof name, "/%06llu.png",
                  static_cast<unsigned long long>(job.frame.number));
    const bool written = writer.write(dir_ + name, job.frame, scanlines_);
    lock.lock();
    if (!written && error_.empty()) error_ = writer.error();
    spare_pixels_.push_back(std::move(job.pixels));
  }
}

}  // namespace host
