#pragma once
// Makes the graph object for a measurement. The table (GraphClassFor) picks the kind; each
// kind is made by a maker that the graph-kind code registers by an explicit call at program
// start (and in its tests), never by static registration. A kind without a maker yields no
// graph and a log line naming it, so a page still shows its other graphs.

#include <functional>
#include <memory>

#include "graphs/window/GraphClass.h"

class CGraph;

class GraphFactory {
 public:
  using Maker = std::function<std::unique_ptr<CGraph>()>;

  // Installs (or, with an empty maker, removes) the maker of one kind.
  static void RegisterMaker(GraphClass graphClass, Maker maker);
  static bool HasMaker(GraphClass graphClass);
  // Removes every maker (tests).
  static void ClearMakers();

  // A new graph object (not yet a window), or null when the type has no graph, its kind has
  // no maker, or the maker fails.
  static std::unique_ptr<CGraph> Create(int type, int innerType, bool withViews);
};
