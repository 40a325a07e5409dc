// The spine of zoomshow: its steps from the dialogue to the credits, in their fixed order.
#pragma once

namespace zoomshow {

// The program's entry: runs the whole show and ends through DOS with exit code 0.
[[noreturn]] void run_show();

// Prints CreditsText on the console.
void print_credits();

}  // namespace zoomshow
