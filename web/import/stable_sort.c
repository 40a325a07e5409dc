/* A stable merge sort with qsort's interface, for libimagequant in the web build: glibc's qsort
   is a merge sort for arrays as small as libimagequant sorts, so equal elements keep their order
   there, and the page must order them as show-import does. */
#include <stdlib.h>
#include <string.h>

typedef int (*compare_t)(const void*, const void*);

static void merge_sort(char* base, char* spare, size_t count, size_t size, compare_t compare) {
  if (count < 2) return;
  const size_t left = count / 2;
  merge_sort(base, spare, left, size, compare);
  merge_sort(base + left * size, spare, count - left, size, compare);
  size_t i = 0, j = left, k = 0;
  while (i < left && j < count) {
    /* the left one when not greater, as glibc's merge takes it: stable */
    if (compare(base + i * size, base + j * size) <= 0) {
      memcpy(spare + k++ * size, base + i++ * size, size);
    } else {
      memcpy(spare + k++ * size, base + j++ * size, size);
    }
  }
  while (i < left) memcpy(spare + k++ * size, base + i++ * size, size);
  while (j < count) memcpy(spare + k++ * size, base + j++ * size, size);
  memcpy(base, spare, count * size);
}

void import_stable_sort(void* base, size_t count, size_t size, compare_t compare) {
  if (count < 2) return;
  char* spare = malloc(count * size);
  if (!spare) abort();
  merge_sort(base, spare, count, size, compare);
  free(spare);
}
