#pragma once
// Keeps the objects selected in a device context when a painter starts with it and puts
// them back when it ends, so that a painter may select whatever it needs. The platform
// here has no palettes: the pen, font, brush and bitmap are kept.

#include "platform/base/WinTypes.h"
#include "platform/ui/GdiObjects.h"

class CBitmap;
class CBrush;
class CDC;
class CFont;
class CPen;

class DcObjectsSaver {
 public:
  DcObjectsSaver() = default;
  ~DcObjectsSaver() { EndPaint(); }
  DcObjectsSaver(const DcObjectsSaver&) = delete;
  DcObjectsSaver& operator=(const DcObjectsSaver&) = delete;

  // Remembers the DC and its objects and makes its background transparent; nothing for
  // a null or unknown DC.
  void Save(HDC dc);
  void SaveCdc(CDC* dc);
  // Selects the remembered objects back and forgets the DC; nothing without one.
  void Restore();
  void EndPaint() { Restore(); }

  // The held DC; null when none is held or it has been deleted meanwhile.
  CDC* Dc() const;

 private:
  HDC dc_ = nullptr;  // by handle: a DC deleted before the painter ends is not touched
  CPen* pen_ = nullptr;
  CFont* font_ = nullptr;
  CBrush* brush_ = nullptr;
  CBitmap* bitmap_ = nullptr;
};
