/*
 * Turns a run's trace, one JSON object a line, into lists of event times, and answers questions
 * about moments and frames from them. read_trace_facts makes a single pass, carrying the selected
 * CRTC index and the DSP command in progress from line to line, since a register write or command
 * can be spread over several events. The three queries only read the result. They rely on the
 * lists being in ascending time, which holds when the trace itself is in time order, as nothing
 * here sorts.
 */
#include "tools/dosbox/trace_facts.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <stdexcept>

namespace dosbox_compare {
namespace {

// The number after "key": in a trace line (each is one flat JSON object); -1 when absent.
int64_t field(const std::string& line, const char* key) {
  // The quotes and colon belong to the search, so "t" does not match inside "port" or "count". The
  // first match wins, and the number ends at the first character that is no digit.
  const std::string quoted = std::string("\"") + key + "\":";
  const size_t at = line.find(quoted);
  if (at == std::string::npos) return -1;
  return std::stoll(line.substr(at + quoted.size()));
}

// The bytes of the "text" string of a trace line: each JSON character stands for the byte of
// its code.
std::string text_field(const std::string& line) {
  const std::string key = "\"text\":\"";
  size_t at = line.find(key);
  if (at == std::string::npos) return {};
  std::string bytes;
  // Stops at the first quote that is not escaped; an escaped one is consumed in the body together
  // with its backslash and never reaches this test.
  for (at += key.size(); at < line.size() && line[at] != '"'; ++at) {
    if (line[at] != '\\' || at + 1 >= line.size()) {
      bytes += line[at];
      continue;
    }
    const char escaped = line[++at];
    switch (escaped) {
      case 'n':
        bytes += '\n';
        break;
      case 'r':
        bytes += '\r';
        break;
      case 't':
        bytes += '\t';
        break;
      case 'b':
        bytes += '\b';
        break;
      case 'f':
        bytes += '\f';
        break;
      case 'u':
        // Four hex digits follow: 00b3 becomes the byte B3h. Moving on by 4 leaves the position on
        // the last digit, and the loop's own step passes it.
        bytes += static_cast<char>(std::stoi(line.substr(at + 1, 4), nullptr, 16));
        at += 4;
        break;
      default:
        bytes += escaped;
        break;  // " \ /
    }
  }
  return bytes;
}

// The data bytes that follow a DSP command byte: the time constant, the block lengths.
int dsp_data_bytes(int command) {
  // The count keeps a data byte that equals a command code from being taken for a command. A
  // command not listed is treated as having no data.
  switch (command) {
    case 0x40:
      return 1;
    case 0x14:
    case 0x16:
    case 0x17:
    case 0x24:
    case 0x48:
    case 0x74:
    case 0x75:
    case 0x76:
    case 0x77:
      return 2;
    default:
      return 0;
  }
}

}  // namespace

TraceFacts read_trace_facts(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  TraceFacts facts;
  // -1 until an index is selected; data written to 3D5h before that is dropped, as its register is
  // unknown.
  int crtc_index = -1;
  int dsp_command = -1, dsp_data_left = 0;
  std::string line;
  while (std::getline(in, line)) {
    const int64_t t = field(line, "t");
    if (line.find("\"ev\":\"frame\"") != std::string::npos) {
      // Keeps the position in frame_ns equal to the frame number, which the queries index by. A
      // frame without a number reads as -1 and fails here too.
      if (field(line, "n") != static_cast<int64_t>(facts.frame_ns.size()))
        throw std::runtime_error(path + ": frames out of order at " + line);
      facts.frame_ns.push_back(t);
    } else if (line.find("\"ev\":\"int\"") != std::string::npos && field(line, "vector") == 0x10) {
      const int64_t ax = field(line, "ax");
      if ((ax >> 8) == 0) {
        facts.mode_set_ns.push_back(t);
        // A mode set clears the screen text, so only what is printed after the last one is kept.
        facts.printed_since_mode_set.clear();
      }
      if (ax == 0x1012) facts.dac_block_write_ns.push_back(t);
    } else if (line.find("\"ev\":\"int\"") != std::string::npos && field(line, "vector") == 0x21 &&
               (field(line, "ax") >> 8) == 0x09) {
      facts.printed_since_mode_set += text_field(line);
    } else if (line.find("\"ev\":\"video\"") != std::string::npos) {
      // Mode 13h rows of 320 bytes.
      const int64_t address = field(line, "address"), count = field(line, "count");
      facts.video_writes.push_back(
          {t, field(line, "end"), int(address / 320), int((address + count - 1) / 320)});
    } else if (line.find("\"ev\":\"out\"") != std::string::npos) {
      const int64_t port = field(line, "port"), value = field(line, "value");
      const bool wide = field(line, "width") == 16;
      if (port == 0x3D4) {
        crtc_index = static_cast<int>(value & 0xFF);
        // A 16-bit write reaches both ports: the low byte selects the index, the high byte is its
        // data. The index stays selected for later writes to 3D5h.
        if (wide) facts.crtc_writes.push_back({t, uint8_t(crtc_index), uint8_t(value >> 8)});
      } else if (port == 0x3C9) {
        facts.dac_write_ns.push_back(t);
      } else if (port == 0x3D5 && crtc_index >= 0) {
        // Masking out the middle digit of the port accepts the DSP at any base: 22Ch and 24Ch both
        // give 20Ch.
        facts.crtc_writes.push_back({t, uint8_t(crtc_index), uint8_t(value)});
      } else if ((port & 0xF0F) == 0x20C) {
        if (dsp_data_left > 0) {
          --dsp_data_left;
          // A time constant of 103 gives (256 - 103) * 1000 = 153,000 ns a sample. A later one
          // replaces it.
          if (dsp_command == 0x40) facts.sample_period_ns = (256 - value) * 1000;
        } else {
          dsp_command = static_cast<int>(value);
          dsp_data_left = dsp_data_bytes(dsp_command);
        }
      }
    }
  }
  return facts;
}

SplitState split_state_at(const TraceFacts& facts, int64_t t_ns) {
  // With no mode set before t_ns, all writes up to t_ns count.
  int64_t since = INT64_MIN;
  for (int64_t t : facts.mode_set_ns)
    if (t <= t_ns) since = t;
  SplitState state;
  for (const CrtcWrite& write : facts.crtc_writes) {
    // Writes at exactly the mode set's time or at t_ns are kept. They are replayed in order, so
    // the last one to a register wins.
    if (write.t_ns < since || write.t_ns > t_ns) continue;
    switch (write.index) {
      case 0x0C:
        state.start_address = uint16_t((state.start_address & 0x00FF) | write.value << 8);
        break;
      case 0x0D:
        state.start_address = uint16_t((state.start_address & 0xFF00) | write.value);
        break;
      case 0x18:
        state.line_compare = uint16_t((state.line_compare & 0x300) | write.value);
        break;
      case 0x07:
        // Bit 4 moves to bit 8 (10h << 4 = 100h); the mask keeps the other nine bits, which come
        // from the other two registers.
        state.line_compare = uint16_t((state.line_compare & 0x2FF) | (write.value & 0x10) << 4);
        break;
      case 0x09:
        // Bit 6 moves to bit 9 (40h << 3 = 200h). With 01h written, 303h becomes 103h.
        state.line_compare = uint16_t((state.line_compare & 0x1FF) | (write.value & 0x40) << 3);
        break;
      default:
        break;
    }
  }
  return state;
}

size_t frame_after(const TraceFacts& facts, int64_t t_ns) {
  // upper_bound passes over a retrace at exactly t_ns; the distance from the start is the frame
  // number.
  return static_cast<size_t>(std::upper_bound(facts.frame_ns.begin(), facts.frame_ns.end(), t_ns) -
                             facts.frame_ns.begin());
}

int tear_line(const TraceFacts& facts, size_t n) {
  if (n == 0 || n >= facts.frame_ns.size()) return -1;
  constexpr int64_t kLinesPerFrame = 449, kLinesBeforeDisplay = 449 - 412;
  const int64_t start = facts.frame_ns[n - 1], end = facts.frame_ns[n];
  const auto first = std::lower_bound(facts.dac_write_ns.begin(), facts.dac_write_ns.end(), start);
  const auto line_at = [&](int64_t t) {
    return (t - start) * kLinesPerFrame / (end - start) - kLinesBeforeDisplay;
  };
  int last = -1;
  for (auto it = first; it != facts.dac_write_ns.end() && *it < end; ++it) {
    const int64_t line = line_at(*it);
    // Writes outside the drawn lines leave the line found so far as it is.
    if (line >= 0 && line < 400) last = static_cast<int>(line);
  }
  for (const TraceFacts::VideoWrite& write : facts.video_writes) {
    // Skips writes over before this frame, begun after it, or begun below the last drawn line. One
    // begun in the blank stays in, as it may end while the beam is drawing.
    if (write.end_ns < start || write.t_ns >= end || line_at(write.t_ns) >= 400) continue;
    // Each mode 13h row is two scan lines.
    const int64_t ended = std::min<int64_t>(line_at(std::min(write.end_ns, end)), 399);
    if (ended < 2 * write.first_row) continue;  // the beam had not reached its rows
    // The lowest tear on the screen wins, whether from a colour write or a block write.
    last = std::max(last, static_cast<int>(std::min<int64_t>(ended, 2 * write.last_row + 1)));
  }
  return last;
}

}  // namespace dosbox_compare
