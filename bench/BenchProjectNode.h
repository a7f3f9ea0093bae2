#pragma once
// One node of a project tree as the page benchmarks build their projects.

#include <cstdint>

#include "files/ProjectItem.h"

namespace pm::bench {

inline ProjectItem ProjectNode(std::uint32_t id, std::uint32_t parent, std::uint32_t type, const char* name) {
  ProjectItem item;
  if (type == kNodeMeasPlace) item.MakeMeasPlace();
  if (type == kNodeMeasurement) item.MakeMeasurement();
  item.node.nodeType = type;
  item.id = id;
  item.parentId = parent;
  item.SetName(name, 0);
  return item;
}

}  // namespace pm::bench
