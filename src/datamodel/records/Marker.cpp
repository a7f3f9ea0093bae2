/*
 * Stores the markers and coloured points shown with a spectrum, in the order they were added.
 * Pairs refer to markers by index, so removing or reordering entries through GetMarkers would make
 * them point at other markers; Clear therefore empties both lists together.
 */
#include "datamodel/records/Marker.h"

#include <stdexcept>

namespace {

// The order follows the kinds from 1 on: kind 4 reads entry 3, "fRBPF-3*fL".
constexpr const wchar_t* kFixedLabels[] = {
    L"fL", L"fL-fPP", L"fL+fPP", L"fRBPF-3*fL", L"fRBPF-fL", L"fRBPF", L"fRBPF+fL", L"fRBPF+3*fL",
};

}  // namespace

Marker::Marker(double atPosition, double atValue, int markerKind, std::wstring markerText, int styleFlag)
    : nominalPosition(atPosition),
      position(atPosition),
      value(atValue),
      kind(markerKind),
      text(std::move(markerText)),
      style(styleFlag) {}

const wchar_t* Marker::GetLabel() const {
  if (kind >= kFirstFixedLabel && kind <= kLastFixedLabel) return kFixedLabels[kind - kFirstFixedLabel];
  return text.c_str();
}

void MarkerList::Add(const Marker& marker) { markers_.push_back(marker); }

void MarkerList::AddPair(const Marker& first, const Marker& second) {
  markers_.push_back(first);
  markers_.push_back(second);
  const int count = static_cast<int>(markers_.size());
  // Taken after both appends: a list that held 3 markers now has 5, and the pair is (3, 4).
  pairs_.emplace_back(count - 2, count - 1);
}

Marker& MarkerList::FindByKind(int kind) {
  return const_cast<Marker&>(static_cast<const MarkerList&>(*this).FindByKind(kind));
}

const Marker& MarkerList::FindByKind(int kind) const {
  for (const Marker& marker : markers_)
    if (marker.kind == kind) return marker;
  throw std::out_of_range("invalid vector subscript");
}

void MarkerList::Clear() {
  markers_.clear();
  pairs_.clear();
}

void MarkerSet::Add(double position, int colour) { points_.push_back(Point{position, colour}); }

void MarkerSet::Clear() { points_.clear(); }
