#pragma once
// Biquad lanes with their gains in the same pass (beside IIRLanes_64f_I of ipps.h).

#include "platform/dsp/ipps.h"

namespace pm {

// IIRLanes_64f_I with a gain before and after each cascade, in the same pass: lane l reads pSrc[l][i] x
// pInGains[l] and writes its cascade's output x pOutGains[l] to pDst[l][i], bit for bit what ippsMulC_64f,
// IIRLanes_64f_I and ippsMulC_64f_I give one after the other. A lane's destination may be its own source,
// never another lane's. Errors as IIRLanes_64f_I, ippStsNullPtrErr for missing sources, destinations or gains.
IppStatus IIRLanesScaled_64f(const Ipp64f* const* pSrc, const Ipp64f* pInGains, Ipp64f* const* pDst,
                             const Ipp64f* pOutGains, IppsIIRState_64f* const* pStates, int count, int len);

}  // namespace pm
