#pragma once
// The x/y plot pane drawn with one data unit equally long on both axes (orbits, Nyquist
// plots, centre lines). Its users lay it out with SetPlotRectEqualScale; it adds nothing
// else to the two-axis pane, so a pointer to it goes wherever a SignalWindow2D does.

#include "graphs/plot/SignalWindow2D.h"

class SignalWindowPolar : public SignalWindow2D {
 public:
  SignalWindowPolar();
};
