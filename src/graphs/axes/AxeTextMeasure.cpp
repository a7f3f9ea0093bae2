/*
 * Measures tick texts in whatever font the device context currently has selected.
 */
#include "graphs/axes/AxeTextMeasure.h"

#include "controls/ThemeFonts.h"

SIZE DcTextMeasure::Measure(const CString& text) const {
  const CSize size = GetTextSizeInDC(dc_, text);
  return SIZE{size.cx, size.cy};
}
