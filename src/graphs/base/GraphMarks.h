#pragma once
// The rules behind the marks a graph draws over its curves.

#include "platform/base/WinTypes.h"

struct Bearing;
struct MeasEvalSettings;
struct MeasHeader;

// Indexes between two period marks of frequency x factor on an axis of the step; 0 (draw
// nothing) when that is no positive finite number (a factor or step of 0).
double PeriodMarkSpacing(double frequency, double factor, double step);
// The multiple of the speed the first switched-on bearing mark shows (FTF, 2 x BSF, BPFO,
// BPFI in this order); 0 with none on.
double BearingMarkFactor(const Bearing& bearing, const MeasEvalSettings& settings);
// Level index 0 green, 1 yellow, 2 red, any other the axis colour.
COLORREF LevelLineColour(int levelIndex, COLORREF axisColour);
// Whether the record was triggered, and the sample offset of the trigger.
bool GetTriggerOffset(const MeasHeader& header, int& offset);
