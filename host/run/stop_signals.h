// SIGINT and SIGTERM end a run at the PC's next machine operation instead of killing the
// process, so that the front-end still completes every output; a second signal kills at once.
#pragma once

#include "emulator/pc.h"

namespace host {

class StopSignals {
 public:
  // Catches the two signals from here on (and unblocks them, should the parent have blocked
  // them): one that comes before the PC exists stops its run as soon as it starts. The
  // destructor puts back the handlers before.
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The PC whose run a signal stops (nullptr: none, before pc goes away).
  void stop(emulator::Pc* pc);
  // The first signal that came, or 0.
  int received() const;
};

// SIGINT or SIGTERM by name, for the message.
const char* signal_name(int signal);

}  // namespace host
