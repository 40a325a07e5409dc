// A fault of the input or of the options that show-import names in one line and ends on.
#pragma once

#include <stdexcept>
#include <string>

namespace show_import {

class ImportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An output file that could not be written: not the input's fault.
class WriteError : public ImportError {
 public:
  using ImportError::ImportError;
};

}  // namespace show_import
