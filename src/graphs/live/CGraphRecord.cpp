/*
 * Turns the tick counts of the record buffer into a corner text, with a notice while the trigger
 * is awaited. BuildHeaderTexts and Recompute refresh the length text, and DrawData joins it to the
 * elapsed time. If the graph's buffer is null or of another kind, Record gives null and the graph
 * shows zero elapsed time without a length.
 */
#include "graphs/live/CGraphRecord.h"

#include <algorithm>
#include <cstdint>

#include "buffers/values/DataBufferRecord.h"
#include "controls/Theme.h"
#include "platform/ui/Dc.h"
#include "settings/texts/TextsCommon.h"
#include "texts/DateTexts.h"

namespace {

// Negative counts become 0; a bare cast would turn -1 into an enormous time.
std::uint64_t Span(std::int64_t ticks) { return static_cast<std::uint64_t>(std::max<std::int64_t>(ticks, 0)); }

}  // namespace

CGraphRecord::CGraphRecord() { heightClass_ = 0; }

m7100::DataBufferRecord* CGraphRecord::Record() const { return dynamic_cast<m7100::DataBufferRecord*>(buffer_); }

// A limit of 0 or less leaves the text empty, which makes DrawData show the elapsed time alone.
void CGraphRecord::UpdateLengthText() {
  const m7100::DataBufferRecord* record = Record();
  const std::int64_t length = record != nullptr ? record->GetRecording().lengthLimit : 0;
  if (length > 0) {
    lengthText_ = FormatHms(Span(length));
  } else {
    lengthText_.Empty();
  }
}

void CGraphRecord::BuildHeaderTexts() {
  CGraph::BuildHeaderTexts();
  UpdateLengthText();
}

void CGraphRecord::Recompute() {
  UpdateBufferMessage();
  // The planned length reaches the buffer when the writer starts, after the graph was built.
  UpdateLengthText();
}

void CGraphRecord::DrawData() {
  const m7100::DataBufferRecord* record = Record();
  const std::int64_t recorded = record != nullptr ? record->GetRecording().recorded : 0;
  const CString elapsed = FormatHms(Span(recorded));
  if (lengthText_.IsEmpty()) {
    timeText_ = elapsed;
  } else {
    timeText_.Format(L"%s / %s", elapsed, lengthText_);
  }
  staticWindow_.DrawCornerLabel(&m_memDC, timeText_, CString());
  triggerWaitShown_ = record != nullptr && record->GetRecording().waitingForTrigger;
  if (triggerWaitShown_) {
    CFont* old = m_memDC.SelectObject(&GetTheme().Font(Theme::kAxisFont));
    staticWindow_.DrawTextLineRight(&m_memDC, g_TextsDeviceMsg.WaitingTrig, 0);
    m_memDC.SelectObject(old);
  }
  DrawMessageSecondLine(staticWindow_);
}
