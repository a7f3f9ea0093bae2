#pragma once
// The ways-out sweep's table of modal windows: for each modal window of the code, the module
// pages whose swept key paths open it, or why none does.

#include <vector>

#include "app/ModalWindows.h"

namespace pm::test {

const std::vector<ModalWindowRow>& ModalWindowRows();

}  // namespace pm::test
