/*
 * Load clears the loaded state and fails, so Play returns 0.
 */
#include "shell/EmfPicture.h"

bool EmfPicture::Load(const wchar_t* /*path*/) {
  Delete();
  return false;
}

int EmfPicture::Play(CDC* /*dc*/, const RECT* /*rect*/) { return loaded_ ? 1 : 0; }
