#pragma once
// Markers that a spectrum buffer carries with its spectrum and the spectrum graph draws
// over it: labelled markers (some of them sideband pairs) and sets of coloured points.
// The motor-current analysis fills both: its line-frequency, pole-pass and rotor-bar
// markers, and the points of its noise-level estimation.

#include <string>
#include <utility>
#include <vector>

struct Marker {
  // Fixed-label kinds; kind 0 (and any kind outside 1..8) shows the marker's own text.
  static constexpr int kOwnText = 0;
  static constexpr int kFirstFixedLabel = 1;
  static constexpr int kLastFixedLabel = 8;

  double nominalPosition = 0.0;  // Hz, where the marker belongs
  double position = 0.0;         // where it is shown; the peak pairing may move it
  double value = 0.0;            // the level at the marker
  int kind = kOwnText;
  std::wstring text;
  int style = 0;  // handed to the graph's label drawing

  Marker() = default;
  // Both positions start at the given one.
  Marker(double atPosition, double atValue, int markerKind, std::wstring markerText, int styleFlag);

  // The fixed label of kinds 1..8 ("fL", "fL-fPP", ...), else the marker's own text.
  const wchar_t* GetLabel() const;
};

class MarkerList {
 public:
  using Pair = std::pair<int, int>;  // indices of two markers that belong together

  MarkerList() = default;

  void Add(const Marker& marker);
  // Appends both and records the pair of their indices.
  void AddPair(const Marker& first, const Marker& second);
  // The first marker of the kind; std::out_of_range ("invalid vector subscript") when
  // the list holds none.
  Marker& FindByKind(int kind);
  const Marker& FindByKind(int kind) const;
  // Empties the markers and the pairs.
  void Clear();

  std::vector<Marker>& GetMarkers() { return markers_; }
  const std::vector<Marker>& GetMarkers() const { return markers_; }
  // A reader skips a pair whose indices fall outside the markers.
  const std::vector<Pair>& GetPairs() const { return pairs_; }

  void SetVisible(bool visible) { visible_ = visible; }
  bool IsVisible() const { return visible_; }

 private:
  std::vector<Marker> markers_;
  bool visible_ = true;
  std::vector<Pair> pairs_;
};

class MarkerSet {
 public:
  struct Point {
    double position = 0.0;
    int colour = 0;  // 0, 1, 2: the graph's three marker colours; other values its default colour
  };

  MarkerSet() = default;

  void Add(double position, int colour);
  void Clear();
  const std::vector<Point>& GetPoints() const { return points_; }

  void SetVisible(bool visible) { visible_ = visible; }
  bool IsVisible() const { return visible_; }

 private:
  std::vector<Point> points_;
  bool visible_ = true;
};
