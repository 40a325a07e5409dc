// The name under which show-import writes an output until it is complete.
#pragma once

#include <string>

namespace show_import {

// OUT.tmp, renamed over OUT when complete, so that no half-written file stands under OUT; but
// OUT itself when it is a pipe or a device (/dev/stdout, /dev/null), since a file renamed over
// it would take the place of the system's device. A directory under the name is a WriteError.
std::string name_while_written(const std::string& path);

}  // namespace show_import
