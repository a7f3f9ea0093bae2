#pragma once
// One trace of a cascade or colour map: the value it stands for (a time, speed or line)
// and its values, indexed like the abscissa. The graph owns the list and the arrays and
// keeps them until it replaces them.

#include <span>
#include <vector>

struct PlotTrace {
  double value = 0.0;
  std::span<const double> values;
};
using PlotTraceList = std::vector<PlotTrace>;
