/*
 * Set prepares the texts and a format for one block duration, Update fills in the running count
 * and Reset returns to the short text.
 */
#include "graphs/base/FormattedCount.h"

#include <cmath>

#include "settings/InstrumentGlobals.h"
#include "texts/NumberTexts.h"
#include "texts/ValueFormatters.h"

void FormattedCount::Set(double seconds) {
  // Written as a negation so that NaN also empties the texts.
  if (!(seconds > 0.0)) {
    value_.Empty();
    short_.Empty();
    countFormat_.Empty();
  } else {
    value_ = FormatNumber(seconds, GetInstrumentGlobals().precisionParams, true, false, false, false);
    short_.Format(L" T:%ss", value_);
    // As many count digits as the whole seconds have, so the text keeps its width.
    const int digits = std::max(1, static_cast<int>(std::floor(std::log10(std::max(seconds, 1.0)))) + 1);
    // For 120 seconds digits is 3 and the format becomes " T:%3ds/%ss".
    countFormat_.Format(L" T:%%%dd", digits);
    countFormat_ += L"s/%ss";
  }
  Reset();
}

void FormattedCount::Reset() {
  result_ = short_;
  lastCount_ = -1;
}

bool FormattedCount::Update(int count) {
  if (count == lastCount_) return false;
  lastCount_ = count;
  if (countFormat_.IsEmpty()) {
    result_.Empty();
  } else {
    result_.Format(countFormat_.GetString(), count, value_);
  }
  return true;
}
