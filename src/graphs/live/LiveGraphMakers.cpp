/*
 * Connects graph classes to the concrete graph types, so that the factory can create a graph from
 * its GraphClass value alone.
 */
#include "graphs/live/LiveGraphMakers.h"

#include <memory>

#include "graphs/live/CGraphBinary.h"
#include "graphs/live/CGraphDensity.h"
#include "graphs/live/CGraphFresp.h"
#include "graphs/live/CGraphOctave.h"
#include "graphs/live/CGraphOrbit.h"
#include "graphs/live/CGraphRecord.h"
#include "graphs/tiles/CGraphKovan.h"
#include "graphs/tiles/CGraphMca.h"
#include "graphs/window/GraphFactory.h"

namespace {

// The template argument fixes the type, so the maker captures nothing; each call returns a new
// graph that belongs to the caller.
template <class Kind>
void Register(GraphClass graphClass) {
  GraphFactory::RegisterMaker(graphClass, [] { return std::make_unique<Kind>(); });
}

}  // namespace

void RegisterLiveGraphMakers() {
  Register<CGraphOctave>(GraphClass::Octave);
  Register<CGraphOrbit>(GraphClass::Orbit);
  Register<CGraphFresp>(GraphClass::Fresp);
  Register<CGraphDensity>(GraphClass::Density);
  Register<CGraphBinary>(GraphClass::Binary);
  Register<CGraphKovan>(GraphClass::Kovan);
  Register<CGraphMca>(GraphClass::Mca);
  Register<CGraphRecord>(GraphClass::Record);
}
