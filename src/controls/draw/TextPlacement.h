#pragma once
// Placing texts for dials, axes and plot windows: a text beside a point at a direction, a
// block of centred lines, and a text followed by a second one.

#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CDC;

// Draws the text (selected font, single line, centred, no prefix) in a box beside the
// anchor. The angle (degrees, counter-clockwise, screen y up) is the direction from the text
// toward the anchor; the anchor lies on the box's border: 0 puts the box to the left of it,
// 90 below, 180 to the right, 270 above. A no-value angle leaves the box's top-left corner on
// the anchor.
void PlaceTextAtAngle(CDC* dc, const CString& text, POINT anchor, float angle);
// Draws the lines centred in the rect, one font height apart; the rect becomes the block's
// bounding box.
void DrawCenteredLines(CDC* dc, RECT& rect, const std::vector<CString>& lines);
// The first text centred in the rect (with prefix processing); the second, when not empty,
// left-aligned just right of the first one.
void DrawTwoPartText(CDC* dc, const RECT& rect, const CString& first, const CString& second);
