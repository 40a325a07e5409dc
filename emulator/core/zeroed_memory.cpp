#include "emulator/core/zeroed_memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

// Under AddressSanitizer (GCC's flag, clang's feature) the blocks stay on its heap, watched.
#if defined(__SANITIZE_ADDRESS__)
#define DOSSHOWS_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DOSSHOWS_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(__linux__) && !defined(__EMSCRIPTEN__) && !defined(DOSSHOWS_ADDRESS_SANITIZER)
#include <sys/mman.h>
#define DOSSHOWS_ZEROED_PAGES 1
#endif

namespace emulator {

ZeroedMemory::ZeroedMemory(size_t bytes) : size_(bytes) {
#ifdef DOSSHOWS_ZEROED_PAGES
  void* pages = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages != MAP_FAILED) {
    bytes_ = static_cast<uint8_t*>(pages);
    mapped_ = true;
    return;
  }
#endif
  bytes_ = static_cast<uint8_t*>(std::calloc(size_ == 0 ? 1 : size_, 1));
  if (bytes_ == nullptr) throw std::bad_alloc();
}

ZeroedMemory::~ZeroedMemory() {
  // Never mapped where there are no pages of its own (the web build, the sanitizers).
  if (mapped_) {
#ifdef DOSSHOWS_ZEROED_PAGES
    ::munmap(bytes_, size_);
#endif
    return;
  }
  std::free(bytes_);
}

void ZeroedMemory::clear() {
#ifdef DOSSHOWS_ZEROED_PAGES
  // Private anonymous pages given back read as zero again; untouched ones cost nothing.
  if (mapped_ && ::madvise(bytes_, size_, MADV_DONTNEED) == 0) return;
#endif
  std::memset(bytes_, 0, size_);
}

}  // namespace emulator
