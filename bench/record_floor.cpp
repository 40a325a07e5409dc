// The floor under --record: the frames of a recording, already in memory as the rows a PNG
// holds, each deflated once at libdeflate's level 1 and written to a file of its own, on as many
// threads as the process may use cores. bench/record_speed.sh measures a recording against it.
//   build/bench/record_floor RECORDING_DIR OUT_DIR [RUNS]
#include <fcntl.h>
#include <libdeflate.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

// PNG stores its numbers with the high byte first: 00 00 01 90 is 400. The bytes are widened to
// unsigned before the shift, as a promoted int would overflow at 0x80 << 24.
uint32_t get32(const uint8_t* at) {
  return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
}

// The PNG's rows as they were before deflating: IHDR's size tells their length.
bool read_rows(const std::string& path, libdeflate_decompressor* inflater,
               std::vector<uint8_t>& rows) {
  // A file that cannot be opened reads as empty: no chunk is found, row_bytes stays 0 and the
  // result is false.
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  std::vector<uint8_t> idat;
  size_t row_bytes = 0;
  // Chunks start after the 8-byte signature. Each has 12 bytes besides its body (length, type,
  // CRC), so an IHDR of 13 bytes at 8 puts the next chunk at 33. The CRC is skipped, not checked.
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t size = get32(&file[at]);
    const char* type = reinterpret_cast<const char*>(&file[at + 4]);
    const uint8_t* body = &file[at + 8];
    if (std::memcmp(type, "IHDR", 4) == 0) {
      const uint32_t width = get32(body), height = get32(body + 4);
      // Colour type 3 is indexed, one byte a pixel; anything else is counted as three. Each row
      // has a filter byte in front, so 320 x 400 indexed gives 400 * 321 = 128,400 bytes.
      const int per_pixel = body[9] == 3 ? 1 : 3;
      row_bytes = size_t{height} * (size_t{width} * per_pixel + 1);
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      // One zlib stream may be split over several IDAT chunks, so they are joined before
      // inflating.
      idat.insert(idat.end(), body, body + size);
    }
    at += 12 + size;
  }
  rows.resize(row_bytes);
  size_t actual = 0;
  return row_bytes > 0 && libdeflate_zlib_decompress(inflater, idat.data(), idat.size(),
                                                     rows.data(), rows.size(),
                                                     &actual) == LIBDEFLATE_SUCCESS;
}

// The affinity mask counts only the cores this process may run on, so a run under taskset gets
// fewer threads.
unsigned usable_cores() {
  cpu_set_t cores;
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return std::thread::hardware_concurrency();
  return static_cast<unsigned>(CPU_COUNT(&cores));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s RECORDING_DIR OUT_DIR [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string out_dir = argv[2];
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
    if (entry.path().extension() == ".png") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
  // frames[i] belongs to names[i]; the workers use the same index for both.
  std::vector<std::vector<uint8_t>> frames(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    if (!read_rows(std::string(argv[1]) + "/" + names[i], inflater, frames[i])) {
      std::fprintf(stderr, "record_floor: cannot read %s\n", names[i].c_str());
      return 1;
    }
  }
  libdeflate_free_decompressor(inflater);
  std::filesystem::create_directories(out_dir);

  // At most four threads, however many cores there are; the lower bound covers
  // hardware_concurrency() returning 0.
  const unsigned threads = std::clamp(usable_cores(), 1u, 4u);
  double best_s = 0;
  for (int run = 0; run < runs; ++run) {
    std::atomic<size_t> next{0};
    const auto start = std::chrono::steady_clock::now();
    auto work = [&] {
      // Each thread has its own compressor, because one cannot be used by two threads at once.
      // Allocating it is part of the measured time.
      libdeflate_compressor* deflater = libdeflate_alloc_compressor(1);
      std::vector<uint8_t> packed;
      // fetch_add gives each index to one thread only; a thread stops at the first index past the
      // end.
      for (size_t i; (i = next.fetch_add(1)) < frames.size();) {
        // Sized for the worst case first, so the compressed frame always fits, then cut to the
        // size really produced.
        packed.resize(libdeflate_zlib_compress_bound(deflater, frames[i].size()));
        packed.resize(libdeflate_zlib_compress(deflater, frames[i].data(), frames[i].size(),
                                               packed.data(), packed.size()));
        const std::string path = out_dir + "/" + names[i];
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, packed.data(), packed.size()) !=
                          static_cast<ssize_t>(packed.size())) {
          std::perror(path.c_str());
          std::exit(1);
        }
        ::close(fd);
      }
      libdeflate_free_compressor(deflater);
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the main thread does a share of the work too.
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& thread : pool) thread.join();
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (run == 0 || s < best_s) best_s = s;
  }
  std::printf("floor: %zu frames deflated at level 1 and written in %.4f s on %u threads: %.0f frames/s\n",
              frames.size(), best_s, threads, frames.size() / best_s);
  return 0;
}
