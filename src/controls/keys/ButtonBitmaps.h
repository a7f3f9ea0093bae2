#pragma once
// The faces and pictures of the soft-key buttons, made from the skin's key pictures at the
// size of the first button of their group, on the skin background. A picture the skin lacks
// stays null (logged); a button then draws its next fallback.

class MemBitmap;

enum class ButtonPicture {
  kLeftFace, kRightFace, kBottomFace, kUp, kDown, kLeft, kRight, kStart, kStop,
  kUpMirrored, kDownMirrored, kStopMirrored, kSelectedMirrored, kPowerOff, kCount
};

// Frees the old pictures and makes all of them again.
void LoadButtonBitmaps();
void FreeButtonBitmaps();
// Null before LoadButtonBitmaps and for a picture the skin lacks.
MemBitmap* GetButtonPicture(ButtonPicture which);
