/*
 * Keeps one default abscissa, built on the first call and returned by reference afterwards.
 */
#include "datamodel/signals/SignalAbscissa.h"

namespace m7100 {

const std::shared_ptr<const SignalAbscissa>& DefaultSignalAbscissa() {
  static const std::shared_ptr<const SignalAbscissa> abscissa = std::make_shared<const SignalAbscissa>();
  return abscissa;
}

}  // namespace m7100
