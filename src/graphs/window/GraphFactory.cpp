/*
 * Keeps one maker per graph kind in a table shared by the whole program and uses it to build
 * graphs. Create turns the type code into a kind, finds that kind's slot and runs the maker, so
 * makers have to be registered before the first Create that needs them.
 */
#include "graphs/window/GraphFactory.h"

#include <array>
#include <exception>

#include "core/log/Logger.h"
#include "graphs/base/CGraph.h"

namespace {

// The function-local static is built on first use, so a registration made early still finds a live
// table.
std::array<GraphFactory::Maker, kGraphClassCount>& Makers() {
  static std::array<GraphFactory::Maker, kGraphClassCount> makers;
  return makers;
}

GraphFactory::Maker& MakerOf(GraphClass graphClass) {
  return Makers()[static_cast<std::size_t>(graphClass)];
}

}  // namespace

void GraphFactory::RegisterMaker(GraphClass graphClass, Maker maker) {
  if (graphClass == GraphClass::None) {
    return;
  }
  MakerOf(graphClass) = std::move(maker);
}

bool GraphFactory::HasMaker(GraphClass graphClass) {
  return graphClass != GraphClass::None && static_cast<bool>(MakerOf(graphClass));
}

void GraphFactory::ClearMakers() {
  for (auto& maker : Makers()) {
    maker = nullptr;
  }
}

std::unique_ptr<CGraph> GraphFactory::Create(int type, int innerType, bool withViews) {
  const GraphClass graphClass = GraphClassFor(type, innerType, withViews);
  if (graphClass == GraphClass::None) {
    return nullptr;
  }
  const Maker& maker = MakerOf(graphClass);
  if (!maker) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"GraphFactory: no maker for %s (type %d)",
                     GraphClassName(graphClass), type);
    return nullptr;
  }
  try {
    return maker();
  } catch (const std::exception& e) {
    // The format string is wide while what() returns narrow text, hence %hs here and %s for the
    // wide kind name.
    MainLog.WriteLog(Logger::kDefaultLevel, L"GraphFactory: making %s failed: %hs", GraphClassName(graphClass),
                     e.what());
  } catch (...) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"GraphFactory: making %s failed", GraphClassName(graphClass));
  }
  return nullptr;
}
