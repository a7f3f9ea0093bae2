/*
 * Formats a number as a speed or a frequency, as the flag says.
 */
#include "controls/lists/DlgSelectValue.h"
#include "texts/NumberTexts.h"
#include "texts/ValueFormatters.h"

CString SpeedToStr::operator()(double value) const {
  return speed ? FormatSpeedNumber(value, digits, trim) : FormatFrequencyNumber(value, digits, trim);
}
