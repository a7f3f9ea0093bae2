#pragma once
// The text pane of a graph: a plot window without axes.

#include "graphs/plot/SignalWindow.h"

class SignalWindowStatic : public SignalWindow {};
