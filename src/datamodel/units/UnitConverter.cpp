/*
 * Turns one pair of units into a factor and offset that Convert and ConvertBack then apply without
 * further lookups. The user texts go through a pair of functions in one static, which
 * SetUnitConverterTexts swaps for the whole program.
 */
#include "datamodel/units/UnitConverter.h"

#include "core/fs/UtilsError.h"

namespace {

UnitConverterTexts& Texts() {
  static UnitConverterTexts texts;
  return texts;
}

CString ErrorText() { return Texts().errorText ? Texts().errorText() : CString(L"Error while converting units"); }

CString UnitText(const m7100::Unit& unit) { return Texts().unitText ? Texts().unitText(unit) : unit.ToWString(); }

}  // namespace

UnitConverterTexts SetUnitConverterTexts(const UnitConverterTexts& texts) {
  const UnitConverterTexts previous = Texts();
  Texts() = texts;
  return previous;
}

UnitConverter::UnitConverter(const m7100::Unit& source, const m7100::Unit& target, bool lenient)
    : source_(source), target_(target) {
  Set(source, target, lenient);
}

void UnitConverter::Set(const m7100::Unit& from, const m7100::Unit& to, bool lenient) {
  double factor = 1.0;
  double offset = 0.0;
  if (!m7100::GetLinearUnitConversion(from, to, factor, offset)) {
    if (!lenient) {
      CString text;
      text.Format(L"%s: %s, %s", ErrorText(), from.ToWString(), to.ToWString());
      CString logText;
      logText.Format(L"Error while converting units: %s, %s", from.ToWString(), to.ToWString());
      throw utils::UtilsError(text, logText);
    }
    // Whatever the failed call left in the locals is dropped for the identity.
    factor = 1.0;
    offset = 0.0;
  }
  // Written only once the throw above can no longer happen, so a failed Set leaves the old
  // conversion usable.
  factor_ = factor;
  offset_ = offset;
}

const CString& UnitConverter::GetSourceUnitText() {
  // The flag, not an empty text, marks the text as made.
  if (!sourceTextMade_) sourceText_ = UnitText(source_);
  sourceTextMade_ = true;
  return sourceText_;
}

const CString& UnitConverter::GetTargetUnitText() {
  if (!targetTextMade_) targetText_ = UnitText(target_);
  targetTextMade_ = true;
  return targetText_;
}
