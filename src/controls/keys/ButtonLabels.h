#pragma once
// Short texts in two gaps of the right button column of the classic styles: group 1 between
// the Left and the Right button, group 2 between the Up and the Down button. Each group has
// a full label and two half labels (upper and lower) over the same gap.

#include "platform/base/CString.h"

class CFont;
class CWnd;
class MyStaticDisplay;

// Makes the six labels, empty, children of the main window, from the places of the four
// buttons (the function buttons must exist).
void CreateButtonLabels(CWnd* mainWindow);
void DestroyButtonLabels();
// Sends WM_SETFONT (redraw set) to the six labels in the order they were made: the font's
// handle, or none (the system font) for a null font. Texts and shown state stay.
void SetButtonLabelsFont(CFont* font);
// The full label of the group with the text; its half labels hidden and emptied.
void SetButtonLabel1(const CString& text);
void SetButtonLabel2(const CString& text);
// The two half labels; the full label hidden and emptied.
void SetButtonLabel1Split(const CString& upper, const CString& lower);
void SetButtonLabel2Split(const CString& upper, const CString& lower);
// Shows or blanks the stored texts of all six; returns true.
bool ShowButtonLabels(bool show);
// Group 1 or 2; part 0 full, 1 upper half, 2 lower half.
MyStaticDisplay& GetButtonLabel(int group, int part);
