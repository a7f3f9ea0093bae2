#pragma once
// What the preview of a route point shows: for each static-value measurement its name,
// its stored value, its current value and the value of its reference. Entries are made
// on first use from the open project (a data buffer and the reference are read once)
// and kept for the model's life; a later selection of the same row reads nothing.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "datamodel/units/Unit.h"
#include "files/MeasurementSetup.h"

namespace m7100 {
class ProjectAnalyser;
}

class RoutePreviewModel {
 public:
  struct Entry {
    bool valid = false;
    std::string name;  // as stored in the item (its code page)
    std::uint32_t codePage = 0;
    int kind = 0;  // the measurement type code
    std::uint32_t id = 0;
    ItemValue stored;   // the value the route keeps for the item
    ItemValue current;  // the value last measured (kept, else previous)
    double reference;   // no value when the item has none
    m7100::Unit unit{};

    Entry();
  };

  // The project is not owned and must outlive the model.
  explicit RoutePreviewModel(m7100::ProjectAnalyser* project);

  Entry GetEntry(std::uint32_t id);
  // The valid entries of the item itself (a measurement) or of the measurements below it
  // in tree order; empty for a missing item.
  std::vector<Entry> ListEntries(std::uint32_t id);

 private:
  Entry MakeEntry(std::uint32_t id) const;

  m7100::ProjectAnalyser* project_;
  std::map<std::uint32_t, Entry> cache_;
};
