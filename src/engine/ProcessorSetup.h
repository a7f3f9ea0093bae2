#pragma once
// What the set-up of a data processor reads besides its buffer: the instrument with its board table, the
// global options and the table of allowed measurement settings. Injected, so that a test's options stay its
// own. The start conditions are shared by all processors of a measurement.

#include <map>
#include <memory>
#include <optional>

#include "platform/base/CString.h"

class Instrument;
class MeasDefLimits;
struct InstrumentGlobals;

// Texts by id with a default text.
class IdTextTable {
 public:
  CString Get(int id) const {
    if (texts) {
      const auto found = texts->find(id);
      if (found != texts->end()) {
        return found->second;
      }
    }
    return defaultText;
  }

  std::optional<std::map<int, CString>> texts;
  CString defaultText;
};

struct InitConditions {
  CString text;
  IdTextTable table;
};

struct ProcessorSetupContext {
  Instrument* instrument = nullptr;
  const InstrumentGlobals* globals = nullptr;
  const MeasDefLimits* limits = nullptr;
};
