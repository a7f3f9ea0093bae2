#include "datamodel/units/UnitConverter.h"

#include "core/fs/UtilsError.h"

void UnitConverter::Set(const m7100::Unit& from, const m7100::Unit& to, bool lenient) {
  double factor = 1.0;
  double offset = 0.0;
  if (!m7100::GetLinearUnitConversion(from, to, factor, offset)) {
    if (!lenient) {
      CString text;
      text.Format(L"Error while converting units: %s, %s", from.ToWString(), to.ToWString());
      throw utils::UtilsError(text, CString());
    }
    factor = 1.0;
    offset = 0.0;
  }
  factor_ = factor;
  offset_ = offset;
}
