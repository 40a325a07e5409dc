// Binds a Pc to the machine interface's free functions outside Pc::run, so that a test can
// call a program's procedures (or the machine services) directly:
//
//   emulator::Pc pc(config);
//   pc.load_image(...);
//   emulator::PcSession session(pc);
//   scroll_step();   // in8, block_copy, int86 ... now act on pc
//
// A run end (exit, fault, time limit) inside such a call arrives as a emulator::RunEnd
// exception (emulator/core/run_end.h). Pc::run binds its PC the same way for the length of the run.
#pragma once

namespace emulator {

class Pc;
class PcImpl;

class PcSession {
 public:
  explicit PcSession(Pc& pc);
  explicit PcSession(PcImpl& pc);
  ~PcSession();
  PcSession(const PcSession&) = delete;
  PcSession& operator=(const PcSession&) = delete;

 private:
  PcImpl* previous_ = nullptr;
};

}  // namespace emulator
