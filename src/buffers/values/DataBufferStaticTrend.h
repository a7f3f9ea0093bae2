#pragma once
// The long-term average (type 37): a single value like any overall value, and the
// static-values record of the averaging (four slots, the live value, the fast change).

#include "buffers/values/DataBufferStatic.h"
#include "datamodel/records/StaticValues.h"

namespace m7100 {

class DataBufferStaticTrend : public DataBufferStatic {
 public:
  DataBufferStaticTrend();

  StaticValues& GetStaticValues() { return staticValues_; }
  const StaticValues& GetStaticValues() const { return staticValues_; }

  // -- records and payloads --
  // The static-values record unchanged, in the packed layout of the old-format holder;
  // false, copying nothing, for a holder of another class.
  bool ExportToOld(DataBufferOld& old) override;
  bool ImportFromOld(DataBufferOld& old) override;

  // -- values and trends --

  // -- conditions, references and durations --

 protected:
  StaticValues staticValues_;
};

}  // namespace m7100
