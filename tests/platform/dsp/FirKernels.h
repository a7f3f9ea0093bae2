#pragma once
// The FIR kernels a test runs its checks under, one after the other.

#include <gtest/gtest.h>

#include "platform/dsp/IppsLanes.h"

namespace pm::test {

// Runs check once per FIR kernel the processor can run (512- and 256-bit vectors, the baseline), giving it the
// width; the kernels round their products differently. The widest comes back afterwards, whatever happens.
template <typename Check>
int ForEachFirKernel(Check check) {
  struct Restore {
    ~Restore() { pm::LimitFirVectorWidth(512); }
  } restore;
  int ran = 0;
  for (const int bits : {512, 256, 0}) {
    if (pm::LimitFirVectorWidth(bits) != bits) continue;
    SCOPED_TRACE(::testing::Message() << "kernel of " << bits << " bits");
    check(bits);
    ++ran;
  }
  return ran;
}

}  // namespace pm::test
