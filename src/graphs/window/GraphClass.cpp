#include "graphs/window/GraphClass.h"

#include <array>

namespace {

constexpr int kMinMaxType = 35;
constexpr int kDensityType = 34;
constexpr int kLastType = 46;

// Indexed by type code 0..46; the spectrum codes are resolved by the views flag later.
constexpr std::array<GraphClass, kLastType + 1> kByType = {
    GraphClass::None,              // 0
    GraphClass::StaticWideband,    // 1 overall
    GraphClass::Time,              // 2 time
    GraphClass::Orbit,             // 3 orbit
    GraphClass::SpectrumViews,     // 4 spectrum
    GraphClass::Spectrum,          // 5 second spectrum kind: never with views
    GraphClass::StaticWideband,    // 6 speed
    GraphClass::Time,              // 7 KLOX
    GraphClass::None,              // 8 second KLOX kind
    GraphClass::StaticOrda,        // 9 orders
    GraphClass::StaticOrda,        // 10 amp+phase
    GraphClass::Fresp,             // 11 frf
    GraphClass::StaticWideband,    // 12 g-demod overall
    GraphClass::SpectrumViews,     // 13 g-demod spectrum
    GraphClass::Time,              // 14 g-demod time
    GraphClass::StaticWideband,    // 15 dc
    GraphClass::StaticGaps,        // 16 center line
    GraphClass::StaticWideband,    // 17 Smax
    GraphClass::Binary,            // 18 binary input
    GraphClass::Octave,            // 19 octave spectrum
    GraphClass::StaticWideband,    // 20 sound level
    GraphClass::StaticWideband,    // 21 equivalent sound level
    GraphClass::Cepstrum,          // 22 cepstrum
    GraphClass::Kovan,             // 23 kovan
    GraphClass::StaticPhaseShift,  // 24 phase shift
    GraphClass::Record,            // 25 record
    GraphClass::StaticWideband,    // 26 infrared temperature
    GraphClass::StaticUltrasound,  // 27 ultrasound
    GraphClass::StaticFOrbit,      // 28 filtered orbit
    GraphClass::SpectrumViews,     // 29 order spectrum
    GraphClass::None,              // 30 IR camera
    GraphClass::None,              // 31 image
    GraphClass::Mca,               // 32 mcsa
    GraphClass::StaticOrda,        // 33 complex Smax
    GraphClass::Density,           // 34 density
    GraphClass::None,              // 35 min/max: unwrapped before the table
    GraphClass::StaticWideband,    // 36 severity1
    GraphClass::StaticWideband,    // 37 long term avg
    GraphClass::StaticWideband,    // 38 iso mach
    GraphClass::StaticWideband,    // 39 unbalance
    GraphClass::StaticWideband,    // 40 looseness
    GraphClass::StaticWideband,    // 41 misalignment
    GraphClass::StaticWideband,    // 42 other
    GraphClass::SpectrumViews,     // 43 med spectrum
    GraphClass::StaticWideband,    // 44 bear
    GraphClass::StaticWideband,    // 45 severity2
    GraphClass::StaticWideband,    // 46 severity3
};

GraphClass LookUp(int type, bool withViews) {
  if (type < 0 || type > kLastType) {
    return GraphClass::None;
  }
  const GraphClass found = kByType[static_cast<std::size_t>(type)];
  if (found == GraphClass::SpectrumViews && !withViews) {
    return GraphClass::Spectrum;
  }
  return found;
}

}  // namespace

GraphClass GraphClassFor(int type, int innerType, bool withViews) {
  if (type == kMinMaxType) {
    // One unwrap only: a min/max wrapping a min/max would otherwise never end.
    return innerType == kMinMaxType ? GraphClass::None : LookUp(innerType, withViews);
  }
  if (type == kDensityType) {
    return GraphClass::Density;
  }
  return LookUp(type, withViews);
}

const wchar_t* GraphClassName(GraphClass graphClass) {
  switch (graphClass) {
    case GraphClass::None: return L"none";
    case GraphClass::StaticWideband: return L"CGraphStaticWideband";
    case GraphClass::Time: return L"CGraphTime";
    case GraphClass::Orbit: return L"CGraphOrbit";
    case GraphClass::Spectrum: return L"CGraphSpectrum";
    case GraphClass::SpectrumViews: return L"CGraphSpectrumViews";
    case GraphClass::StaticOrda: return L"CGraphStaticOrda";
    case GraphClass::Fresp: return L"CGraphFresp";
    case GraphClass::StaticGaps: return L"CGraphStaticGaps";
    case GraphClass::Binary: return L"CGraphBinary";
    case GraphClass::Octave: return L"CGraphOctave";
    case GraphClass::Cepstrum: return L"CGraphCepstrum";
    case GraphClass::Kovan: return L"CGraphKovan";
    case GraphClass::StaticPhaseShift: return L"CGraphStaticPhaseShift";
    case GraphClass::Record: return L"CGraphRecord";
    case GraphClass::StaticUltrasound: return L"CGraphStaticUltrasound";
    case GraphClass::StaticFOrbit: return L"CGraphStaticFOrbit";
    case GraphClass::Mca: return L"CGraphMca";
    case GraphClass::Density: return L"CGraphDensity";
  }
  return L"?";
}
