/*
 * Draws a binary measurement as one value tile: Recompute refreshes or empties the speed and
 * message texts, and DrawData refreshes the value text itself.
 */
#include "graphs/live/CGraphBinary.h"

#include <cfloat>

#include "buffers/DataBuffer.h"
#include "datamodel/measdef/MeasDef.h"

CGraphBinary::CGraphBinary() { heightClass_ = 0; }

void CGraphBinary::Recompute() {
  if (IsDataValid()) {
    UpdateSpeedText();
    UpdateBufferMessage();
    return;
  }
  speedText_.Empty();
  bufferMessage_.Empty();
}

void CGraphBinary::UpdateValueText() { SetBinaryValueText(); }

void CGraphBinary::DrawData() {
  UpdateValueText();
  // Without a buffer the tile is drawn as not averaged.
  const bool averaged = buffer_ != nullptr && buffer_->GetCurrentMeasDef().IsAveragedBlocks();
  staticWindow_.DrawPlainValueTile(&m_memDC, valueText_, valueTable_, DBL_MAX, DBL_MAX, false, averaged);
  DrawMessageLine(staticWindow_);
}
