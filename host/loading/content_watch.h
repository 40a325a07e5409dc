// --watch: the window plays the show of the content directory and starts it again, from its
// start, whenever a file of the directory is saved; while the content is refused, the window
// shows the faults (fault_page.h) until the next save. Linux's inotify watches the directory
// itself, so a save by rename (as editors do) and a file that is added or removed count too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "emulator/pc.h"
#include "host/loading/content_option.h"
#include "host/loading/fault_page.h"
#include "host/options/options.h"
#include "host/run/stop_signals.h"
#include "host/window/window.h"

namespace host {

// The directory's changes, read without waiting.
class DirectoryChanges {
 public:
  DirectoryChanges() = default;
  ~DirectoryChanges();
  DirectoryChanges(const DirectoryChanges&) = delete;
  DirectoryChanges& operator=(const DirectoryChanges&) = delete;

  // Starts watching directory; false with error set when it cannot be watched.
  bool watch(const std::string& directory, std::string& error);
  // True once the files have changed and then been quiet for a moment: a save is often several
  // steps (a temporary file, a write, a rename), and the show starts once, after the last.
  bool settled(int64_t now_ns);

 private:
  bool take_events();

  int fd_ = -1;
  int watch_ = -1;
  std::string directory_;
  bool pending_ = false;
  int64_t last_change_ns_ = 0;
};

class ContentWatch final : public WindowRestarts {
 public:
  ContentWatch(const Options& options, const machine::ProgramInfo& built_in,
               const content_tools::ShowFormat* format, StopSignals& stop_signals);

  bool watch(std::string& error) { return changes_.watch(options_.content_dir, error); }

  // The program of the first run: the show, or the fault page when the content is refused (the
  // faults are printed on stderr as well).
  const machine::ProgramInfo& load();

  // Also says on stderr, at the first frame of a run of new content, that the show started again.
  bool restart_due() override;
  emulator::Pc* next_run(void (*&entry)()) override;

 private:
  const Options& options_;
  const machine::ProgramInfo& built_in_;
  const content_tools::ShowFormat* format_;
  StopSignals& stop_signals_;
  DirectoryChanges changes_;
  std::unique_ptr<LoadedProgram> loaded_;
  std::unique_ptr<FaultPage> fault_page_;
  std::unique_ptr<emulator::Pc> pc_;
  bool announce_ = false;  // a run of new content whose first frame is still to come
};

}  // namespace host
