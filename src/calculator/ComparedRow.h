#pragma once
// What a comparator reads of a value row: its name, the text of its value and its unit.
// The rows of the calculator layers implement it.

#include "datamodel/units/Unit.h"
#include "platform/base/CString.h"

namespace smart {

class ComparedRow {
 public:
  virtual ~ComparedRow() = default;
  virtual CString GetRowName() const = 0;
  virtual CString GetRowValueText() const = 0;
  virtual m7100::Unit GetRowUnit() const = 0;
};

}  // namespace smart
