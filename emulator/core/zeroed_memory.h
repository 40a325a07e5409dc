// Large blocks that start as zero bytes: the PC's memory, the VGA's memory and frames, the port
// table. Natively they are fresh pages from the system, which read as zero until first written,
// so a run pays only for the pages it touches instead of clearing megabytes it never uses, and a
// clear gives the pages back. In the web build and under the sanitizers they come from calloc.
#pragma once

#include <cstddef>
#include <cstdint>

namespace emulator {

class ZeroedMemory {
 public:
  explicit ZeroedMemory(size_t bytes);
  ~ZeroedMemory();
  ZeroedMemory(const ZeroedMemory&) = delete;
  ZeroedMemory& operator=(const ZeroedMemory&) = delete;

  uint8_t* bytes() const { return bytes_; }
  size_t size() const { return size_; }
  // Every byte zero again.
  void clear();

 private:
  uint8_t* bytes_ = nullptr;
  size_t size_ = 0;
  bool mapped_ = false;  // pages of its own from mmap, not calloc's
};

}  // namespace emulator
