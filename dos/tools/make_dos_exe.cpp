// make_dos_exe NAME.bin NAME.symbols NAME.disassembly NAME.EXE
// Turns a linked show (its flat load module, its `nm` symbols and its `objdump -d -M i8086`
// disassembly) into a DOS executable, after checking that it is a correct real-mode program:
// no plain access past the near part of its segment, and a size that DOS can load.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "dos/exe/mz_exe.h"
#include "dos/exe/near_offsets.h"

namespace {

// Reads the whole file in binary mode, so that the load module's bytes arrive without newline
// translation and its size can be compared with the link's.
bool read_file(const char* path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return static_cast<bool>(in) || in.eof();
}

// "0000a1c0 T dos_entry" (nm's default form).
std::map<std::string, uint32_t> parse_symbols(const std::string& text) {
  std::map<std::string, uint32_t> symbols;
  std::istringstream lines(text);
  std::string value;
  std::string kind;
  std::string name;
  // Takes three words per symbol, so each symbol must have a value, a kind and a name. The value
  // is hexadecimal without a prefix, and a name that occurs twice keeps its last value.
  while (lines >> value >> kind >> name) {
    symbols[name] = static_cast<uint32_t>(std::stoul(value, nullptr, 16));
  }
  return symbols;
}

}  // namespace

// Returns 2 for a wrong argument count, 1 for any reported fault and 0 on success. All checks on
// the link come before the first write, so a program that fails them leaves an existing executable
// in place.
int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s NAME.bin NAME.symbols NAME.disassembly NAME.EXE\n", argv[0]);
    return 2;
  }
  const char* exe_path = argv[4];
  std::string load_module;
  std::string symbol_text;
  std::string disassembly;
  for (auto [path, text] : {std::pair{argv[1], &load_module}, std::pair{argv[2], &symbol_text},
                            std::pair{argv[3], &disassembly}}) {
    if (!read_file(path, *text)) {
      std::fprintf(stderr, "%s: cannot read %s\n", exe_path, path);
      return 1;
    }
  }
  const std::map<std::string, uint32_t> symbols = parse_symbols(symbol_text);
  // The later lookups use at(), which throws on a missing key. Checking every name here gives a
  // message that names the symbol instead.
  for (const char* name : {"dos_entry", "dos_stack_top", "dos_load_end", "program_image_bytes",
                           "image_far_offset", "image_total_bytes"}) {
    if (symbols.count(name) == 0) {
      std::fprintf(stderr, "%s: the link defines no symbol %s\n", exe_path, name);
      return 1;
    }
  }
  const uint32_t image = symbols.at("program_image_bytes");
  // image_far_offset counts from the start of the image, while the disassembly shows offsets from
  // the start of the segment, so the two are added. An image at A000h with far records at 3000h
  // gives a limit of D000h.
  const uint32_t near_limit = image + symbols.at("image_far_offset");

  const auto far = dos_tools::find_far_accesses(disassembly, near_limit);
  // Reports every offending instruction before giving up, so one run shows them all.
  for (const auto& access : far) {
    std::fprintf(stderr,
                 "%s: %s: \"%s\" reaches offset %05Xh, past the part of the segment that the code "
                 "may reach by plain address (below %04Xh)\n",
                 exe_path, access.function.c_str(), access.instruction.c_str(), access.offset,
                 near_limit);
  }
  if (!far.empty()) return 1;

  dos_tools::ExeLayout layout;
  layout.load_bytes = static_cast<uint32_t>(load_module.size());
  // The total includes the zero tail, which the load module does not contain. The difference
  // between memory_bytes and load_bytes becomes the extra memory that the header requests.
  layout.memory_bytes = image + symbols.at("image_total_bytes");
  layout.entry = static_cast<uint16_t>(symbols.at("dos_entry"));
  layout.stack_top = static_cast<uint16_t>(symbols.at("dos_stack_top"));
  // Guards against a binary and a symbol list that come from different links: the offsets taken
  // from the symbols would then not describe these bytes.
  if (symbols.at("dos_load_end") != layout.load_bytes) {
    std::fprintf(stderr, "%s: the load module has %u bytes, the link says %u\n", exe_path,
                 layout.load_bytes, symbols.at("dos_load_end"));
    return 1;
  }
  if (const std::string fault = dos_tools::layout_fault(layout); !fault.empty()) {
    std::fprintf(stderr, "%s: %s\n", exe_path, fault.c_str());
    return 1;
  }

  // Written beside the target and renamed afterwards, so a failed write does not leave a partial
  // file under the final name. The inner block closes the stream before the rename.
  const std::string temporary = std::string(exe_path) + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary);
    const auto header = dos_tools::mz_header(layout);
    out.write(reinterpret_cast<const char*>(header.data()), header.size());
    out.write(load_module.data(), static_cast<std::streamsize>(load_module.size()));
    if (!out) {
      std::fprintf(stderr, "%s: cannot write %s\n", exe_path, temporary.c_str());
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), exe_path) != 0) {
    std::perror(exe_path);
    return 1;
  }
  std::printf("%s: %u bytes, %u KB of conventional memory; plain accesses below %04Xh\n", exe_path,
              static_cast<unsigned>(dos_tools::kHeaderBytes + layout.load_bytes),
              dos_tools::memory_needed(layout) / 1024, near_limit);
  return 0;
}
