#pragma once
// The coefficient formulas of the window kinds, shared by FillWindowCoefs and TimeWindow.

namespace WindowShapes {

// n >= 2.
void Hanning(double* w, int n);
// The periodic form, 1 - cos(2 pi i / n): a block that holds whole periods of a tone keeps every period
// whole under it, so a line on a bin reads its amplitude exactly (the mean of the window is 1).
void HanningPeriodic(double* w, int n);
void FlatTop(double* w, int n);
// 1 for start <= i <= start + width, else 0.
void Gate(double* w, int n, int start, int width);
// 0 before start, 1 at start, then times factor per sample; a negative start begins
// at factor^-start; an underflow to 0 keeps the last positive value.
void Exponential(double* w, int n, int start, double factor);

}  // namespace WindowShapes
