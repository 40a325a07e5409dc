#include "machine/block.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "emulator/board/pc_impl.h"
#include "emulator/board/run_end.h"

namespace machine {

using emulator::current_pc;
using emulator::kMemoryBytes;
using emulator::machine_fault;
using emulator::MemoryRegion;
using emulator::PcImpl;
using emulator::TimingModel;
namespace {

enum class BlockKind : uint8_t { copy, fill, transparent };

// One side of a block operation, checked to lie inside one memory area.
struct Span {
  uint32_t linear = 0;
  MemoryRegion region = MemoryRegion::main;
  uint8_t* host = nullptr;
  bool video() const { return region != MemoryRegion::main; }
};

const char* op_name(BlockKind kind) {
  switch (kind) {
    case BlockKind::copy:
      return "block_copy";
    case BlockKind::fill:
      return "block_fill";
    case BlockKind::transparent:
      return "block_copy_transparent";
  }
  return "";
}

[[noreturn]] void block_fault(BlockKind kind, const char* side, FarPtr p, uint16_t count,
                              const char* what) {
  char text[160];
  std::snprintf(text, sizeof text, "%s: the %s %04X:%04X, %u bytes, %s", op_name(kind), side,
                p.segment, p.offset, unsigned{count}, what);
  machine_fault(text);
}

Span resolve(PcImpl& pc, BlockKind kind, const char* side, FarPtr p, uint16_t count) {
  if (uint32_t{p.offset} + count > 0x10000) {
    block_fault(kind, side, p, count, "runs past the end of its segment");
  }
  const uint32_t first = linear(p);
  const uint32_t last = first + count - 1;
  if (last >= kMemoryBytes)
    block_fault(kind, side, p, count, "lies beyond the 1 MiB address space");
  const MemoryRegion region = pc.region_of(first);
  if (region == MemoryRegion::none) block_fault(kind, side, p, count, "touches no memory");
  if (pc.region_of(last) != region) {
    block_fault(kind, side, p, count,
                region == MemoryRegion::graphics ? "runs beyond the 64 KB of graphics memory"
                                                 : "runs from one memory area into another");
  }
  return Span{first, region, pc.host_byte(first)};
}

// Byte i takes byte i + distance, in increasing order: a copy onto a later overlapping place
// repeats the pattern, as rep movsb does.
void copy_forward(const Span& to, const Span& from, uint32_t offset, uint32_t count) {
  uint8_t* d = to.host + offset;
  const uint8_t* s = from.host + offset;
  const bool overlaps_ahead =
      to.region == from.region && to.linear > from.linear && to.linear - from.linear < count;
  if (!overlaps_ahead) {
    std::memmove(d, s, count);
    return;
  }
  for (uint32_t i = 0; i < count; ++i) d[i] = s[i];
}

// Out of line: the plain copy's path stays short.
[[gnu::noinline]] uint32_t copy_transparent(const Span& to, const Span& from, uint32_t offset,
                                            uint32_t count) {
  uint8_t* d = to.host + offset;
  const uint8_t* s = from.host + offset;
  uint32_t written = 0;
  uint32_t i = 0;
  // Eight bytes at a time, without a branch on each: the same bytes as one after the other,
  // unless the destination lies less than eight bytes after the source.
  const bool close_ahead =
      to.region == from.region && to.linear > from.linear && to.linear - from.linear < 8;
  if (!close_ahead) {
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    constexpr uint64_t kHigh = 0x8080808080808080ULL;
    for (; count - i >= 8; i += 8) {
      uint64_t source = 0;
      uint64_t target = 0;
      std::memcpy(&source, s + i, 8);
      std::memcpy(&target, d + i, 8);
      // The high bit of each byte that is not 0, then the whole byte.
      const uint64_t shown = (((source & kLow7) + kLow7) | source) & kHigh;
      const uint64_t mask = (shown >> 7) * 0xFF;
      target = (target & ~mask) | (source & mask);
      std::memcpy(d + i, &target, 8);
      written += static_cast<uint32_t>(__builtin_popcountll(shown));
    }
  }
  for (; i < count; ++i) {
    if (s[i] != 0) {
      d[i] = s[i];
      ++written;
    }
  }
  return written;
}

// The time of one scan line: long operations on video memory are cut into pieces of about this
// length, so the beam sees the memory change while they run, as it does on the real card.
int64_t scan_line_ns(const TimingModel& timing) {
  return 800 * int64_t{1'000'000'000} / timing.mode13h_dot_clock_hz;
}

void run_block(BlockKind kind, FarPtr destination, FarPtr source, uint8_t value, uint16_t count) {
  if (count == 0) return;
  PcImpl& pc = current_pc();
  const TimingModel& t = pc.timing();
  const Span to = resolve(pc, kind, "destination", destination, count);
  Span from;
  if (kind != BlockKind::fill) from = resolve(pc, kind, "source", source, count);

  // What each byte costs: reading it where it lies, writing it where it goes.
  const int64_t read_ns = (kind != BlockKind::fill && from.video()) ? t.vram_read_ns_per_byte : 0;
  int64_t write_ns = 0;
  if (to.video()) {
    write_ns = t.vram_write_ns_per_byte;
  } else if (kind == BlockKind::fill) {
    write_ns = t.main_fill_ns_per_byte;
  } else if (!from.video() || kind == BlockKind::transparent) {
    write_ns = t.main_copy_ns_per_byte;
  }
  const int64_t test_ns = kind == BlockKind::transparent ? t.transparent_test_ns_per_byte : 0;
  const int64_t most_ns_per_byte = std::max<int64_t>(1, read_ns + write_ns + test_ns);
  uint32_t chunk = 0;  // worked out when first needed: most blocks run as one piece

  const int64_t began_ns = pc.now_ns();
  for (uint32_t done = 0; done < count;) {
    if (to.video()) pc.vga().catch_up();
    const uint32_t left = count - done;
    // Pieces that each end before the next device event and before the beam's next line, with
    // no interrupt to take, run as one: nothing can act or look between them.
    int64_t quiet_ns = 0;
    if (pc.nothing_to_take()) {
      const int64_t quiet_until_ns =
          to.video() ? std::min(pc.next_due_ns(), pc.vga().quiet_until_ns()) : pc.next_due_ns();
      quiet_ns = quiet_until_ns - pc.now_ns();
    }
    uint32_t n = left;
    if (int64_t{left} * most_ns_per_byte >= quiet_ns) {
      if (chunk == 0) {
        chunk = static_cast<uint32_t>(std::max<int64_t>(1, scan_line_ns(t) / most_ns_per_byte));
      }
      n = std::min(chunk, left);
      if (n < left && quiet_ns > 0) {
        const int64_t joined = (quiet_ns - 1) / (most_ns_per_byte * chunk);
        n = static_cast<uint32_t>(std::min<int64_t>((1 + joined) * chunk, left));
      }
    }
    int64_t cost_ns = (read_ns + test_ns) * n;
    switch (kind) {
      case BlockKind::copy:
        copy_forward(to, from, done, n);
        cost_ns += write_ns * n;
        break;
      case BlockKind::fill:
        std::memset(to.host + done, value, n);
        cost_ns += write_ns * n;
        break;
      case BlockKind::transparent:
        // Bytes left alone cost only their test.
        cost_ns += write_ns * copy_transparent(to, from, done, n);
        break;
    }
    done += n;
    pc.spend(cost_ns);
    // A repeated string instruction takes interrupts between its steps.
    pc.end_operation();
  }
  if (to.region == MemoryRegion::graphics && pc.tracing(emulator::TraceKind::video_write)) {
    emulator::TraceEvent event;
    event.kind = emulator::TraceKind::video_write;
    event.t_ns = began_ns;
    event.address = static_cast<uint16_t>(to.linear - 0xA0000);
    event.count = count;
    event.end_ns = pc.now_ns();
    pc.emit(event);
  }
}

}  // namespace

void block_copy(FarPtr destination, FarPtr source, uint16_t count) {
  run_block(BlockKind::copy, destination, source, 0, count);
}

void block_fill(FarPtr destination, uint8_t value, uint16_t count) {
  run_block(BlockKind::fill, destination, FarPtr{}, value, count);
}

void block_copy_transparent(FarPtr destination, FarPtr source, uint16_t count) {
  run_block(BlockKind::transparent, destination, source, 0, count);
}

}  // namespace machine
