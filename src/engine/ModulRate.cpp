/*
 * Raises the board rate to a higher need or checks a lower one against it; a refusal leaves
 * sampleRate unchanged.
 */
#include "engine/ModulRate.h"

#include "datamodel/measdef/SampleRates.h"

bool AcceptProcessorRate(int& sampleRate, bool fullRateCapable, int need, bool needsFullRate,
                         const std::function<bool(int)>& isNativeRate) {
  // With sampleRate 16384 and need 8192, a capable board with needsFullRate set is asked for 65536
  // instead.
  if (fullRateCapable && need < kFullSampleRate && sampleRate < kFullSampleRate && needsFullRate) {
    need = kFullSampleRate;
  }
  if (sampleRate < need) {
    if (!isNativeRate || !isNativeRate(need)) {
      return false;
    }
    sampleRate = need;
    return true;
  }
  return need <= 0 || IsRatioOf2And3(sampleRate, need);
}
