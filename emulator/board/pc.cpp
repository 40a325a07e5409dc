/*
 * Forwards the public PC calls to PcImpl and holds the per-thread pointer to the PC that machine
 * operations act on. PcSession sets that pointer. PcImpl::run opens a session itself; outside a
 * run the caller must, or current_pc aborts.
 */
#include "emulator/pc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "emulator/board/pc_impl.h"

namespace emulator {

namespace detail {
constinit thread_local PcImpl* current_pc = nullptr;

void no_current_pc() {
  std::fprintf(stderr, "machine operation with no PC running (bind one with PcSession)\n");
  std::abort();
}
}  // namespace detail

PcSession::PcSession(Pc& pc) : PcSession(pc.impl()) {}
// Sessions nest: each puts back the PC bound before it, so they must end in reverse order on their
// own thread.
PcSession::PcSession(PcImpl& pc) : previous_(detail::current_pc) {
  detail::current_pc = &pc;
}
PcSession::~PcSession() {
  detail::current_pc = previous_;
}

Pc::Pc(PcConfig config) : impl_(std::make_unique<PcImpl>(std::move(config))) {}
Pc::~Pc() = default;

void Pc::load_image(const uint8_t* bytes, size_t byte_count, size_t image_size) {
  impl_->load_image(bytes, byte_count, image_size);
}

RunResult Pc::run(void (*entry)()) {
  return impl_->run(entry);
}
void Pc::set_observer(PcObserver* observer) {
  impl_->set_observer(observer);
}
void Pc::set_time_limit_ns(int64_t limit_ns) {
  impl_->set_time_limit_ns(limit_ns);
}
void Pc::request_stop() {
  impl_->request_stop();
}
void Pc::press_key(PcKey key, int64_t at_ns) {
  impl_->press_key(key, at_ns);
}
void Pc::release_key(PcKey key, int64_t at_ns) {
  impl_->release_key(key, at_ns);
}
int64_t Pc::now_ns() const {
  return impl_->now_ns();
}
bool Pc::in_text_mode() const {
  // Any mode but 13h counts as text.
  return impl_->vga().mode() != 0x13;
}

TextScreen Pc::text_screen() const {
  TextScreen screen;
  // A snapshot: later writes to text memory do not reach it.
  std::memcpy(screen.cells, impl_->vga().text_memory(), sizeof screen.cells);
  return screen;
}

uint8_t* Pc::memory() {
  return impl_->memory();
}

}  // namespace emulator
