// INT 21h, the DOS services the programs use: print a dollar text, get and set an interrupt
// vector, end the program.
#include <string>

#include "emulator/bios/services.h"
#include "emulator/board/pc_impl.h"
#include "emulator/board/run_end.h"

namespace emulator {
namespace {

constexpr uint32_t kSegmentBytes = 0x10000;

// AH=09h. The text is read up to its "$"; one without a "$" in the rest of its segment is a
// fault here, where DOS would print whatever memory follows until it met one.
void print_dollar_text(PcImpl& pc, const Regs& regs) {
  const FarPtr text = far_ptr(regs.ds, regs.dx);
  std::string bytes;
  for (uint32_t i = 0;; ++i) {
    if (regs.dx + i >= kSegmentBytes) {
      machine_fault("INT 21h AH=09h: the text at " + format_address(text) +
                    " has no \"$\" before the end of its segment");
    }
    const uint8_t* byte = pc.host_byte(linear(text + static_cast<uint16_t>(i)));
    if (!byte) machine_fault("INT 21h AH=09h: the text runs into memory that is not there");
    if (*byte == '$') break;
    bytes.push_back(static_cast<char>(*byte));
  }
  console_write(pc, reinterpret_cast<const uint8_t*>(bytes.data()),
                static_cast<uint32_t>(bytes.size()));
}

}  // namespace

void dos_services(PcImpl& pc, Regs& regs) {
  switch (regs.ah()) {
    case 0x02: {  // print the character in DL
      const auto character = static_cast<uint8_t>(regs.dx & 0xFF);
      console_write(pc, &character, 1);
      break;
    }
    case 0x09:
      print_dollar_text(pc, regs);
      break;
    case 0x25:
      pc.set_vector(regs.al(), far_ptr(regs.ds, regs.dx));
      break;
    case 0x35: {
      const FarPtr handler = pc.vector(regs.al());
      regs.es = handler.segment;
      regs.bx = handler.offset;
      break;
    }
    case 0x4C: {
      if (pc.tracing(TraceKind::exit)) {
        TraceEvent event;
        event.kind = TraceKind::exit;
        event.t_ns = pc.now_ns();
        event.exit_code = regs.al();
        pc.emit(event);
      }
      throw RunEnd{RunOutcome::exited, regs.al(), ""};
    }
    default:
      break;
  }
}

}  // namespace emulator
