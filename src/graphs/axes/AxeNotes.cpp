/*
 * Builds the abscissa values and texts for one record of a data buffer. The factory at the end
 * reads the abscissa kind and picks the list class, title, unit and count from it. The lists copy
 * what they need, so they hold no reference to the buffer afterwards. Values are worked out when
 * asked for, except octave band centres, which are computed once on construction.
 */
#include "graphs/axes/AxeNotes.h"

#include <cfloat>

#include "analysis/filters/OctaveBands.h"
#include "buffers/DataBuffer.h"
#include "datamodel/measdef/MeasDef.h"
#include "texts/EnumTexts.h"
#include "texts/NumberTexts.h"

AxeNotesCommon::AxeNotesCommon(std::uint32_t count, const CString& title, const CString& unit, double start,
                               double step)
    : AxeNotes(count, title, unit), start_(start), step_(step) {}

CString AxeNotesCommon::GetText(std::uint32_t i) const { return FormatNumber(GetValue(i), 6, true, true, true, false); }

AxeNotesOctave::AxeNotesOctave(std::uint32_t count, const CString& title, const CString& unit, int sampleRate,
                               int bandsPerOctave)
    : AxeNotes(count, title, unit), bandsPerOctave_(bandsPerOctave), values_(count, DBL_MAX) {
  // On failure every entry goes back to DBL_MAX, whatever the fill had written, which is also what
  // GetValue gives for an index past the end.
  if (count > 0 && !FillOctaveBandCentres(sampleRate, bandsPerOctave, values_.data(), static_cast<int>(count))) {
    values_.assign(count, DBL_MAX);
  }
}

double AxeNotesOctave::GetValue(std::uint32_t i) const { return i < values_.size() ? values_[i] : DBL_MAX; }

CString AxeNotesOctave::GetText(std::uint32_t i) const { return FormatOctaveValue(GetValue(i), bandsPerOctave_); }

CString AxeNotesOrda::GetText(std::uint32_t i) const { return FormatHalfOrInt(static_cast<int>(i)); }

namespace {

// Indexed by abscissa kind, so the order must follow the kind values 1 to 5.
const wchar_t* const kTitles[] = {L"", L"t", L"f", L"n", L"f", L"q"};

// A negative count would wrap to a huge unsigned one, so it becomes an empty list.
std::uint32_t CountOf(int n) { return n > 0 ? static_cast<std::uint32_t>(n) : 0u; }

}  // namespace

std::unique_ptr<AxeNotes> CreateAxeNotes(const m7100::DataBuffer& buffer) {
  const MeasDef& d = buffer.GetCurrentMeasDef();
  const int kind = buffer.GetAbscissaKind();
  const bool known = kind >= 1 && kind <= 5;
  const CString title = known ? kTitles[kind] : L"";
  switch (kind) {
    case m7100::kAbscissaOrders: {
      const OrderRange* setting = d.GetOrderRangePtrConst();
      const OrderRange range = setting ? *setting : OrderRange();
      // Entry i is order i, so a highest order of 10 needs 11 entries. Entry 0 is counted even
      // without half orders; IsValid then rejects it.
      return std::make_unique<AxeNotesOrda>(range.highestOrder + 1u, title, CString(), range.halfOrders != 0);
    }
    case m7100::kAbscissaOctave:
      return std::make_unique<AxeNotesOctave>(CountOf(buffer.GetValueCount()), title, L"Hz", d.GetOctaveSampleRate(),
                                              d.GetOctaveBandsPerOctave());
    default: {
      const CString unit = kind == m7100::kAbscissaTime || kind == m7100::kAbscissaCepstrum ? L"s"
                           : kind == m7100::kAbscissaSpectrum                              ? L"Hz"
                                                                                           : L"";
      return std::make_unique<AxeNotesCommon>(CountOf(buffer.GetArrayLength()), title, unit,
                                              buffer.GetAbscissaStart(), d.GetAbscissaStep());
    }
  }
}
