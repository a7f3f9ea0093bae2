#pragma once
// Geometric pens (ExtCreatePen): wide pens whose ends are cut flat or square instead of the
// round ends of the plain pens. The end cap travels in the pen's style bits.

#include "platform/ui/GdiObjects.h"

inline constexpr int PS_ENDCAP_ROUND = 0x00000000;
inline constexpr int PS_ENDCAP_SQUARE = 0x00000100;
inline constexpr int PS_ENDCAP_FLAT = 0x00000200;
inline constexpr int PS_ENDCAP_MASK = 0x00000F00;
inline constexpr int PS_COSMETIC = 0x00000000;
inline constexpr int PS_GEOMETRIC = 0x00010000;

// A pen in a solid brush's colour; null for another brush or a user dash pattern (not
// supported: styleCount must be 0).
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);
