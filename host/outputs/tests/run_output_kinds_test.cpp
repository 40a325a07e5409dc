// The outputs of a run and the option table tell the same outputs: every option of kind
// run_output has its output, made when the option is given, and no output lacks its option.
#include "host/outputs/run_output.h"

#include <gtest/gtest.h>

#include <string>

#include "host/options/option_table.h"

namespace host {
namespace {

TEST(RunOutputKinds, EachOutputOptionHasItsOutputAndNoOther) {
  int outputs = 0;
  for (const OptionRow& row : option_table()) {
    int kinds = 0;
    for (const RunOutputKind& kind : run_output_kinds()) kinds += kind.option == row.name;
    const int expected = row.kind == OptionKind::run_output ? 1 : 0;
    EXPECT_EQ(kinds, expected) << row.name;
    outputs += expected;
  }
  EXPECT_EQ(outputs, static_cast<int>(run_output_kinds().size()));
}

}  // namespace
}  // namespace host
