#include "graphs/trends/TrendGraphMakers.h"

#include <memory>

#include "graphs/trends/CGraphStaticWideband.h"
#include "graphs/window/GraphFactory.h"

namespace {

template <class Kind>
void Register(GraphClass graphClass) {
  GraphFactory::RegisterMaker(graphClass, [] { return std::make_unique<Kind>(); });
}

}  // namespace

void RegisterTrendGraphMakers() {
  Register<CGraphStaticWideband>(GraphClass::StaticWideband);
}
