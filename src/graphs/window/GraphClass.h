#pragma once
// The kinds of graph a measurement can be shown in, and the one table that picks the kind
// from a measurement's type code.

enum class GraphClass {
  None,
  StaticWideband,
  Time,
  Orbit,
  Spectrum,
  SpectrumViews,
  StaticOrda,
  Fresp,
  StaticGaps,
  Binary,
  Octave,
  Cepstrum,
  Kovan,
  StaticPhaseShift,
  Record,
  StaticUltrasound,
  StaticFOrbit,
  Mca,
  Density,
};

inline constexpr int kGraphClassCount = static_cast<int>(GraphClass::Density) + 1;

// The kind for a type code; innerType matters only for the wrapping codes (density, min/max).
// A min/max measurement shows in the graph of what it wraps, unwrapped once: a min/max
// inside a min/max has no graph.
GraphClass GraphClassFor(int type, int innerType, bool withViews);

// The class name, for log lines.
const wchar_t* GraphClassName(GraphClass graphClass);
