#pragma once
// Biquad lanes with their gains in the same pass (beside IIRLanes_64f_I of ipps.h), and the choice of the FIR
// filters' vector kernel.

#include "platform/dsp/ipps.h"

namespace pm {

// IIRLanes_64f_I with a gain before and after each cascade, in the same pass: lane l reads pSrc[l][i] x
// pInGains[l] and writes its cascade's output x pOutGains[l] to pDst[l][i], bit for bit what ippsMulC_64f,
// IIRLanes_64f_I and ippsMulC_64f_I give one after the other. A lane's destination may be its own source,
// never another lane's. Errors as IIRLanes_64f_I, ippStsNullPtrErr for missing sources, destinations or gains.
IppStatus IIRLanesScaled_64f(const Ipp64f* const* pSrc, const Ipp64f* pInGains, Ipp64f* const* pDst,
                             const Ipp64f* pOutGains, IppsIIRState_64f* const* pStates, int count, int len);

// The widest vector unit, in bits (512, 256, or 0 for none beyond the baseline), whose kernel the FIR filters of
// symmetric taps set up from now on may use, within what the processor has; returns the width they get. The
// kernels differ in the rounding of their products (see ipps.h): tests run each one the processor can.
int LimitFirVectorWidth(int bits);

}  // namespace pm
