/* libsoxr's table of its double-precision FFT (its fft4g64.c), with each function of the types
   that libsoxr calls it through: WebAssembly traps on a call through a pointer of another type,
   which the original's shorter signatures are on a native machine harmlessly. The FFT itself is
   libsoxr's fft4g.c, unchanged. */
#include <stdlib.h>

#include "filter.h"
#include "fft4g.c"

static void* setup(int length) { (void)length; return 0; }
static void no_setup(void* setup) { (void)setup; }
static void forward(int length, void* setup, void* h, void* scratch) {
  (void)setup, (void)scratch;
  lsx_safe_rdft(length, 1, h);
}
static void backward(int length, void* setup, void* h, void* scratch) {
  (void)setup, (void)scratch;
  lsx_safe_rdft(length, -1, h);
}
static void convolve(int length, void* setup, void* a, void const* b) {
  _soxr_ordered_convolve(length, setup, a, b);
}
static void partial_convolve(int length, void* a, void const* b) {
  _soxr_ordered_partial_convolve(length, a, b);
}
static int multiplier(void) { return 2; }
static void no_reorder(int length, void* setup, void* h, void* scratch) {
  (void)length, (void)setup, (void)h, (void)scratch;
}
static void* allocate(size_t size) { return malloc(size); }
static void* allocate_zeroed(size_t count, size_t size) { return calloc(count, size); }
static void release(void* p) { free(p); }
static int flags(void) { return 0; }

typedef void (*fn_t)(void);
fn_t _soxr_rdft64_cb[] = {
  (fn_t)setup, (fn_t)setup, (fn_t)no_setup, (fn_t)forward, (fn_t)forward, (fn_t)backward,
  (fn_t)backward, (fn_t)convolve, (fn_t)partial_convolve, (fn_t)multiplier, (fn_t)no_reorder,
  (fn_t)allocate, (fn_t)allocate_zeroed, (fn_t)release, (fn_t)flags,
};
