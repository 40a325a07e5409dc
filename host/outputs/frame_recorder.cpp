#include "host/outputs/frame_recorder.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/outputs/png_writer.h"
#include "host/outputs/whole_file.h"

namespace host {

namespace {

// The cores this process may run on: a run pinned to two should not queue four packers.
unsigned usable_cores() {
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return std::thread::hardware_concurrency();
  return static_cast<unsigned>(CPU_COUNT(&cores));
}

bool write_all(int fd, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// A file in the directory without a name, holding bytes: it appears only when it is named, so a
// reader never meets a part of it, and it is gone when closed unnamed. -1 when it cannot be
// written (or the file system has no such files).
int write_unnamed(int dir_fd, const std::vector<uint8_t>& bytes) {
  const int fd = ::openat(dir_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  if (!write_all(fd, bytes.data(), bytes.size())) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Gives the unnamed file fd its name in the directory; false when something has that name
// already (which the writing in turn then deals with) or it cannot be given.
bool give_name(int fd, int dir_fd, const char* name) {
  char path[40];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  return ::linkat(AT_FDCWD, path, dir_fd, name, AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace

FrameRecorder::FrameRecorder(std::string dir, bool scanlines)
    : dir_(std::move(dir)), scanlines_(scanlines) {
  // The caller packs too while it waits, so one thread fewer than cores: with one core, the
  // caller alone (a thread there would only take turns with the run).
  const unsigned packers = std::clamp(usable_cores(), 1u, 4u);
  max_queued_ = 2 * packers;
  dir_fd_ = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ahead_ = dir_fd_ >= 0;
  own_writer_ = std::make_unique<PngWriter>(PngPacking::fast);
  for (unsigned i = 1; i < packers; ++i) workers_.emplace_back([this] { work(); });
}

FrameRecorder::~FrameRecorder() {
  stop_workers();
  close_files();
  if (dir_fd_ >= 0) ::close(dir_fd_);
}

bool FrameRecorder::add(const emulator::DisplayFrame& frame) {
  if (!error_.empty()) return false;
  // The number of frames that wait is fixed, not how far the packers got: which frame meets a
  // full disk does not depend on the threads.
  while (jobs_.size() >= max_queued_) {
    if (!write_oldest()) return false;
  }
  Job job;
  {
    std::lock_guard lock(mutex_);
    if (!spare_.empty()) {
      job = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  // Only the rows the picture shows, and outside the lock, so that the packers go on meanwhile.
  const PictureRows rows = picture_rows(frame, scanlines_);
  const size_t width = static_cast<size_t>(frame.width);
  job.number = frame.number;
  job.width = frame.width;
  job.height = rows.height;
  job.packed = false;
  job.fd = -1;
  job.indexed = frame.palette != nullptr && frame.colours != nullptr;
  if (job.indexed) {
    // The rows as the file stores them, so that a packer deflates them as they are.
    job.rows.resize((width + 1) * rows.height);
    uint8_t* out = job.rows.data();
    for (int y = 0; y < rows.height; ++y) {
      const uint8_t* line = frame.colours + static_cast<size_t>(y) * rows.line_step * width;
      *out++ = 0;  // filter: none (filters do not suit palette indices)
      std::memcpy(out, line, width);
      out += width;
    }
    job.palette.assign(frame.palette, frame.palette + 256);
  } else {
    job.pixels.resize(width * rows.height);
    for (int y = 0; y < rows.height; ++y) {
      const uint32_t* line = frame.rgb + static_cast<size_t>(y) * rows.line_step * width;
      std::copy(line, line + width, job.pixels.begin() + static_cast<ptrdiff_t>(y * width));
    }
  }
  std::lock_guard lock(mutex_);
  jobs_.push_back(std::move(job));
  job_ready_.notify_one();
  return true;
}

void FrameRecorder::pack(Job& job, PngWriter& writer, bool write) {
  const std::vector<uint8_t>& png =
      job.indexed
          ? writer.pack_indexed_rows(job.rows.data(), job.width, job.height, job.palette.data())
          : writer.pack_rows(job.pixels.data(), job.width, job.height);
  job.png.assign(png.begin(), png.end());
  if (write) job.fd = write_unnamed(dir_fd_, job.png);
}

bool FrameRecorder::write_oldest() {
  std::unique_lock lock(mutex_);
  // Rather than wait for a packer that may have lost its core, pack the frames nobody has taken.
  while (!jobs_.front().packed) {
    if (claimed_ < jobs_.size()) {
      pack_next(lock, *own_writer_);
    } else {
      job_packed_.wait(lock);
    }
  }
  Job& job = jobs_.front();
  lock.unlock();
  char name[32];
  std::snprintf(name, sizeof name, "%0*llu.png", name_digits_,
                static_cast<unsigned long long>(job.number));
  if (job.fd >= 0 && give_name(job.fd, dir_fd_, name)) {
    ::close(job.fd);
    job.fd = -1;
  } else {
    // Written in turn from here, with the checks of every output file; the files written ahead
    // would take room that frames written one by one would have had.
    if (ahead_) write_in_turn();
    error_ = write_whole_file(dir_ + "/" + name, job.png.data(), job.png.size());
  }
  lock.lock();
  spare_.push_back(std::move(jobs_.front()));
  jobs_.pop_front();
  --claimed_;
  return error_.empty();
}

void FrameRecorder::write_in_turn() {
  std::unique_lock lock(mutex_);
  ahead_ = false;
  // The packers' frames in hand are written before their files can be dropped.
  job_packed_.wait(lock, [this] {
    return std::all_of(jobs_.begin(), jobs_.begin() + static_cast<ptrdiff_t>(claimed_),
                       [](const Job& job) { return job.packed; });
  });
  lock.unlock();
  close_files();
}

void FrameRecorder::close_files() {
  for (Job& job : jobs_) {
    if (job.fd >= 0) ::close(job.fd);
    job.fd = -1;
  }
}

bool FrameRecorder::finish() {
  while (error_.empty() && !jobs_.empty()) write_oldest();
  stop_workers();
  close_files();
  return error_.empty();
}

void FrameRecorder::stop_workers() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  job_ready_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

void FrameRecorder::pack_next(std::unique_lock<std::mutex>& lock, PngWriter& writer) {
  // The deque keeps references to its elements while others are added or the front removed;
  // this job stays until it is packed and written.
  Job& job = jobs_[claimed_++];
  const bool write = ahead_;
  lock.unlock();
  pack(job, writer, write);
  lock.lock();
  job.packed = true;
  job_packed_.notify_all();
}

void FrameRecorder::work() {
  PngWriter writer(PngPacking::fast);
  std::unique_lock lock(mutex_);
  while (true) {
    job_ready_.wait(lock, [this] { return claimed_ < jobs_.size() || stopping_; });
    if (stopping_) return;
    pack_next(lock, writer);
  }
}

}  // namespace host
