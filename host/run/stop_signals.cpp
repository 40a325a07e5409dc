#include "host/run/stop_signals.h"

#include <atomic>
#include <csignal>

#include "host/outputs/wav_writer.h"

namespace host {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};

// A signal handler can reach only what is lock-free; one PC runs per process.
std::atomic<emulator::Pc*> stopped_pc{nullptr};
std::atomic<int> first_signal{0};
struct sigaction previous[2];

// The second signal ends the process at once, as its default action does, but gives the WAV's
// header the samples in the file first: the one output whose last word costs nothing.
void on_second_signal(int signal) {
  complete_wav_header_now();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int s : kSignals) sigaction(s, &dfl, nullptr);
  ::raise(signal);  // taken once this handler returns
}

void on_signal(int signal) {
  int none = 0;
  first_signal.compare_exchange_strong(none, signal);
  // The next signal of either kind ends the process: a run that will not stop can still be
  // ended.
  struct sigaction next {};
  next.sa_handler = on_second_signal;
  sigemptyset(&next.sa_mask);
  for (int s : kSignals) sigaddset(&next.sa_mask, s);
  for (int s : kSignals) sigaction(s, &next, nullptr);
  if (emulator::Pc* pc = stopped_pc.load()) pc->request_stop();
}

}  // namespace

StopSignals::StopSignals() {
  first_signal.store(0);
  struct sigaction action {};
  action.sa_handler = on_signal;
  action.sa_flags = SA_RESTART;  // writes in progress go on; the run stops at its next operation
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &action, &previous[i]);
  sigset_t signals;
  sigemptyset(&signals);
  for (int s : kSignals) sigaddset(&signals, s);
  sigprocmask(SIG_UNBLOCK, &signals, nullptr);
}

void StopSignals::stop(emulator::Pc* pc) {
  stopped_pc.store(pc);
  // A signal that came before: the handler found no PC to stop.
  if (pc && first_signal.load() != 0) pc->request_stop();
}

StopSignals::~StopSignals() {
  for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &previous[i], nullptr);
  stopped_pc.store(nullptr);
}

int StopSignals::received() const {
  return first_signal.load();
}

const char* signal_name(int signal) {
  return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal";
}

}  // namespace host
