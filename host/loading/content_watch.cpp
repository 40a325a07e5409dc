#include "host/loading/content_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "host/run/run_setup.h"

namespace host {
namespace {

// How long the directory stays unchanged before the show starts again: longer than the steps
// of one save, short against the 200 ms that a restart may take.
constexpr int64_t kQuietNs = 30'000'000;

constexpr uint32_t kChanges = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE |
                              IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

DirectoryChanges::~DirectoryChanges() {
  if (fd_ >= 0) close(fd_);
}

bool DirectoryChanges::watch(const std::string& directory, std::string& error) {
  directory_ = directory;
  fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) {
    error = std::string("--watch: cannot watch files (") + std::strerror(errno) + ")";
    return false;
  }
  watch_ = inotify_add_watch(fd_, directory.c_str(), kChanges | IN_ONLYDIR);
  if (watch_ < 0) {
    error = "--watch: " + directory + " cannot be watched (" + std::strerror(errno) + ")";
    return false;
  }
  return true;
}

// Whether any change came since the last call.
bool DirectoryChanges::take_events() {
  bool changed = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t count = read(fd_, buffer, sizeof buffer);
    if (count <= 0) break;
    for (ssize_t at = 0; at < count;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // The directory itself went (removed or renamed): its watch, which would follow it to its
      // new name, is dropped, so the reload names it as gone; watched again once it is back.
      if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF) && watch_ >= 0) {
        inotify_rm_watch(fd_, watch_);
      }
      if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) watch_ = -1;
      changed = true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  if (watch_ < 0) {
    watch_ = inotify_add_watch(fd_, directory_.c_str(), kChanges | IN_ONLYDIR);
    // A directory put back (a checkout, a copy) is a change as well.
    changed = changed || watch_ >= 0;
  }
  return changed;
}

bool DirectoryChanges::settled(int64_t now_ns) {
  if (take_events()) {
    pending_ = true;
    last_change_ns_ = now_ns;
  }
  if (!pending_ || now_ns - last_change_ns_ < kQuietNs) return false;
  pending_ = false;
  return true;
}

ContentWatch::ContentWatch(const Options& options, const machine::ProgramInfo& built_in,
                           const content_tools::ShowFormat* format, StopSignals& stop_signals)
    : options_(options), built_in_(built_in), format_(format), stop_signals_(stop_signals) {}

const machine::ProgramInfo& ContentWatch::load() {
  // The new content is read before the old goes, as the PC that runs it may still exist.
  auto loaded = std::make_unique<LoadedProgram>();
  std::unique_ptr<FaultPage> page;
  if (!load_content(built_in_, format_, options_.content_dir, *loaded)) {
    for (const std::string& error : loaded->errors) std::fprintf(stderr, "%s\n", error.c_str());
    page = std::make_unique<FaultPage>(built_in_.name, options_.content_dir, loaded->faults,
                                       loaded->errors);
  }
  // Each start's, as a save may add or mend one.
  for (const std::string& warning : loaded->warnings) std::fprintf(stderr, "%s\n", warning.c_str());
  loaded_ = std::move(loaded);
  fault_page_ = std::move(page);
  return fault_page_ ? fault_page_->program() : loaded_->program;
}

bool ContentWatch::restart_due() {
  if (announce_) {
    announce_ = false;
    std::fprintf(stderr, "%s: the show starts again with the content of %s\n", built_in_.name,
                 options_.content_dir.c_str());
  }
  return changes_.settled(now_ns());
}

emulator::Pc* ContentWatch::next_run(void (*&entry)()) {
  if (stop_signals_.received() != 0) return nullptr;
  stop_signals_.stop(nullptr);
  pc_.reset();
  const machine::ProgramInfo& program = load();
  emulator::PcConfig config = pc_config(options_, program);
  config.trace_mask = 0;  // the outputs hold the first run only
  pc_ = std::make_unique<emulator::Pc>(config);
  pc_->load_image(program.image, program.image_bytes, program.image_size);
  schedule_keys(*pc_, options_.keys);
  pc_->set_time_limit_ns(time_limit_ns(options_));
  stop_signals_.stop(pc_.get());
  entry = program.entry;
  announce_ = !fault_page_;
  return pc_.get();
}

}  // namespace host
