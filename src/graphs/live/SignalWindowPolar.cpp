/*
 * Defines the default constructor; the pane's behaviour comes from SignalWindow2D.
 */
#include "graphs/live/SignalWindowPolar.h"

SignalWindowPolar::SignalWindowPolar() = default;
