// What the start of a show on DOS (dos_main.cpp) offers the rest of the back-end.
#pragma once

namespace machine {

// Prints a dollar text and ends the program with exit code 255: for the few faults of the
// back-end itself, which the programs cannot see.
[[noreturn]] void fail_and_exit(const char* dollar_text);

}  // namespace machine
