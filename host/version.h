// The version that --version prints: the project's number, and the commit when the build was
// made from a git checkout (cmake/version.cmake generates the definition at every build).
#pragma once

namespace host {

extern const char kVersion[];  // "0.1.0 (git 9e95eb5)", or "0.1.0" built without git

}  // namespace host
