// The key names of --keys: each names one key of a US PC keyboard and its set-1 scan codes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "emulator/pc.h"

namespace host {

// The key with this name (case does not matter), or nothing for an unknown name.
std::optional<emulator::PcKey> key_by_name(std::string_view name);

// Every known name, separated by spaces, for the help text.
std::string all_key_names();

}  // namespace host
