// The whole run of scrollshow, from the caller's text screen to the end message.
#pragma once

namespace scrollshow {

void run_startup_effect();
void run_entry_effect();
void run_exit_effect();

// The program's entry point; ends through the DOS terminate service.
void run_show();

}  // namespace scrollshow
