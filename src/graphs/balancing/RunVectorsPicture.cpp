/*
 * Renders one run diagram off screen: the painter draws into a memory bitmap sized from the
 * screen's dpi, and the surface behind that bitmap is then encoded.
 */
#include "graphs/balancing/RunVectorsPicture.h"

#include "controls/BitmapBuffer.h"
#include "controls/ThemeFonts.h"
#include "core/log/Logger.h"
#include "graphs/balancing/BalanceRunsPainter.h"
#include "platform/ui/Dc.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/Surface.h"

std::string MakeRunVectorsPicture(const m7100::ProjectBalancer& project, int plane) {
  const ComplexSeries series = MakeRunSeries(project);
  // The index is checked before the screen DC and the bitmap are set up, and this early return is
  // not logged.
  if (plane < 0 || plane >= static_cast<int>(series.GetCount())) return {};
  ScreenMeasureDc screen;
  const int width = 4 * screen.Dc()->GetDeviceCaps(LOGPIXELSX);
  const int height = 4 * screen.Dc()->GetDeviceCaps(LOGPIXELSY);
  BitmapBuffer bitmap;
  std::string png;
  if (bitmap.Create(width, height)) {
    CDC* dc = CDC::FromHandle(bitmap.GetDC());
    BalanceRunsPainter painter(series, project);
    painter.SaveCdc(dc);
    painter.DrawPlane(plane, RECT{0, 0, width, height});
    painter.Restore();
    painter.Finish();
    CBitmap* pixels = dc ? dc->GetCurrentBitmap() : nullptr;
    if (pixels && pixels->GetSurface() && pm::EncodePng(*pixels->GetSurface(), png)) return png;
  }
  // Reached when the bitmap, its surface or the encoding failed; planes are logged 1-based, so
  // index 0 reads as plane 1.
  MainLog.WriteLog(0, L"The run diagram of plane %d could not be made as a picture", plane + 1);
  return {};
}
