// The PC as the program finds it: DOS at its prompt in text mode, the BIOS data area set up,
// the vector table pointing at the BIOS and DOS, and on the screen the end of an earlier session
// and the program's name just typed.
#include <cstring>
#include <string>

#include "emulator/bios/bios_data.h"
#include "emulator/bios/services.h"
#include "emulator/board/pc_impl.h"
#include "machine/bios.h"

namespace emulator {
namespace {

constexpr uint8_t kTimerVector = 0x08;
constexpr uint8_t kKeyboardVector = 0x09;
constexpr uint8_t kFirstIrqVector = 0x08;
constexpr uint8_t kLastIrqVector = 0x0F;
constexpr uint8_t kVideoVector = 0x10;
constexpr uint8_t kKeyboardBiosVector = 0x16;
constexpr uint8_t kTimeOfDayVector = 0x1A;
constexpr uint8_t kDosVector = 0x21;

// What the user did before starting the program.
constexpr const char* kEarlierSession[] = {
    "C:\\>cd \\shows",
    "",
    "C:\\SHOWS>type readme.txt",
    "Two picture shows for a VGA card. Start one by its name; a key ends it.",
    "",
};
constexpr const char* kPrompt = "C:\\SHOWS>";
// The program starts at nine in the morning: 9/24 of the 1800B0h ticks of a day.
constexpr uint32_t kBootTicks = 589890;

void interrupt_return() {}

void write_line(uint8_t* text, int row, const std::string& line) {
  for (size_t c = 0; c < line.size() && c < 80; ++c)
    text[(row * 80 + c) * 2] = static_cast<uint8_t>(line[c]);
}

}  // namespace

void boot_bios_and_dos(PcImpl& pc) {
  pc.register_handler(kBiosReturnHandler, interrupt_return);
  pc.register_handler(kBiosIrqHandler, bios_irq_interrupt);
  pc.register_handler(kBiosTimerHandler, bios_timer_interrupt);
  pc.register_handler(kBiosKeyboardHandler, bios_keyboard_interrupt);
  pc.register_service(kVideoBios, video_bios);
  pc.register_service(kKeyboardBios, keyboard_bios);
  pc.register_service(kTimeOfDayBios, time_of_day_bios);
  pc.register_service(kDosServices, dos_services);
  for (int n = 0; n < 256; ++n) pc.set_vector(static_cast<uint8_t>(n), kBiosReturnHandler);
  for (int n = kFirstIrqVector; n <= kLastIrqVector; ++n) {
    pc.set_vector(static_cast<uint8_t>(n), kBiosIrqHandler);
  }
  pc.set_vector(kTimerVector, kBiosTimerHandler);
  pc.set_vector(kKeyboardVector, kBiosKeyboardHandler);
  pc.set_vector(kVideoVector, kVideoBios);
  pc.set_vector(kKeyboardBiosVector, kKeyboardBios);
  pc.set_vector(kTimeOfDayVector, kTimeOfDayBios);
  pc.set_vector(kDosVector, kDosServices);

  uint8_t* memory = pc.memory();
  bda_byte(memory, bda::kShiftFlags) = shift::kNumLock;
  bda_byte(memory, bda::kKeyboardFlags3) = shift::kEnhancedKeyboard;
  set_bda_word(memory, bda::kBufferHead, bda::kBufferStart);
  set_bda_word(memory, bda::kBufferTail, bda::kBufferStart);
  set_bda_word(memory, bda::kBufferStartPointer, bda::kBufferStart);
  set_bda_word(memory, bda::kBufferEndPointer, bda::kBufferEnd);
  bda_byte(memory, bda::kVideoMode) = machine::kMode03h;
  set_bda_word(memory, bda::kScreenColumns, 80);
  bda_byte(memory, bda::kScreenRowsLess1) = 24;
  set_bda_word(memory, bda::kCrtcBase, 0x3D4);
  set_bda_dword(memory, bda::kTickCount, kBootTicks);

  uint8_t* text = pc.vga().text_memory();
  for (int i = 0; i < 80 * 25; ++i) {
    text[i * 2] = ' ';
    text[i * 2 + 1] = 0x07;
  }
  int row = 0;
  for (const char* line : kEarlierSession) write_line(text, row++, line);
  write_line(text, row++, kPrompt + pc.config().program_name);
  set_text_cursor(pc, static_cast<uint8_t>(row), 0);
}

}  // namespace emulator
