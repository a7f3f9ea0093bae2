/*
 * Connects each static graph class with its GraphClass key in the graph factory, so that the
 * factory can create these graphs without knowing their types.
 */
#include "graphs/trends/TrendGraphMakers.h"

#include <memory>

#include "graphs/trends/CGraphStaticFOrbit.h"
#include "graphs/trends/CGraphStaticGaps.h"
#include "graphs/trends/CGraphStaticOrda.h"
#include "graphs/trends/CGraphStaticPhaseShift.h"
#include "graphs/trends/CGraphStaticUltrasound.h"
#include "graphs/trends/CGraphStaticWideband.h"
#include "graphs/window/GraphFactory.h"

namespace {

template <class Kind>
void Register(GraphClass graphClass) {
  // The maker captures nothing and returns a new graph on each call, which the caller owns through
  // the unique_ptr.
  GraphFactory::RegisterMaker(graphClass, [] { return std::make_unique<Kind>(); });
}

}  // namespace

void RegisterTrendGraphMakers() {
  Register<CGraphStaticWideband>(GraphClass::StaticWideband);
  Register<CGraphStaticGaps>(GraphClass::StaticGaps);
  Register<CGraphStaticPhaseShift>(GraphClass::StaticPhaseShift);
  Register<CGraphStaticUltrasound>(GraphClass::StaticUltrasound);
  Register<CGraphStaticFOrbit>(GraphClass::StaticFOrbit);
  Register<CGraphStaticOrda>(GraphClass::StaticOrda);
}
