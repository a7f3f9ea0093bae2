/*
 * Answers the field's questions about its key strip by passing them to the active button panel or
 * to the soft-key bar. Neither class keeps state, so page, captions and enabled keys are those of
 * the strip at the moment of the call. Pages count from 0.
 */
#include "controls/entry/MyDisplayKeyboards.h"

#include "controls/keys/ButtonPanel.h"
#include "controls/keys/SoftKeyBar.h"

void MyDisplay::KeyboardInterfaceOld::NextPage() { NextPanelPage(); }
int MyDisplay::KeyboardInterfaceOld::GetLastPage() { return GetActivePanelLastPage(); }
int MyDisplay::KeyboardInterfaceOld::GetPage() { return GetActivePanelPage(); }

const KeyCaption* MyDisplay::KeyboardInterfaceOld::GetKeyTable(int page) {
  // Every page but 1 gets the upper captions, a cursor page 2 included, so callers must rule out
  // cursor pages with IsControlPage before typing.
  return page == 1 ? GetActivePanelLowerKeys().data() : GetActivePanelUpperKeys().data();
}

int MyDisplay::KeyboardInterfaceOld::GetKeyIndex(UINT vk) { return KeyToLetterKey(vk); }
UINT MyDisplay::KeyboardInterfaceOld::GetPageKey() { return VK_F10; }
bool MyDisplay::KeyboardInterfaceOld::IsKeyActive(UINT vk) { return IsSoftKeyEnabledForKey(GetActivePanel(), vk); }
bool MyDisplay::KeyboardInterfaceOld::IsControlPage(int page) { return page == GetActivePanelLastPage(); }

UINT MyDisplay::KeyboardInterfaceOld::TranslateKey(int page, UINT vk) {
  // The panel has no Backspace: Up stands for it; on the cursor page F2/F3 are the arrows.
  if (vk == VK_UP) return VK_BACK;
  // Up has already become Backspace on whatever page is showing. The Up that F2 yields below is
  // not translated again and so stays an arrow.
  if (!IsControlPage(page)) return vk;
  switch (vk) {
    case VK_DOWN: return VK_DELETE;
    case VK_F2: return VK_UP;
    case VK_F3: return VK_DOWN;
    default: return vk;
  }
}

void MyDisplay::KeyboardInterfaceNew::NextPage() { GetSoftKeyBar().NextLayer(); }
int MyDisplay::KeyboardInterfaceNew::GetLastPage() { return GetSoftKeyBar().GetLayerCount() - 1; }
int MyDisplay::KeyboardInterfaceNew::GetPage() { return GetSoftKeyBar().GetCurrentLayer(); }

const KeyCaption* MyDisplay::KeyboardInterfaceNew::GetKeyTable(int page) {
  return GetSoftKeyBar().GetLayerCaptions(page);
}

int MyDisplay::KeyboardInterfaceNew::GetKeyIndex(UINT vk) { return GetSoftKeyBar().GetKeyIndex(vk); }
// A single layer has nothing to turn to: 0 matches no real key, and Tab is then handled like any
// other key.
UINT MyDisplay::KeyboardInterfaceNew::GetPageKey() { return GetSoftKeyBar().GetLayerCount() > 1 ? VK_TAB : 0; }
bool MyDisplay::KeyboardInterfaceNew::IsKeyActive(UINT vk) { return GetSoftKeyBar().IsKeyEnabled(vk); }

// Layers with captions come first (letters, digits); the rest are cursor layers.
bool MyDisplay::KeyboardInterfaceNew::IsControlPage(int page) { return GetSoftKeyBar().GetLayerCaptions(page) == nullptr; }

UINT MyDisplay::KeyboardInterfaceNew::TranslateKey(int, UINT vk) { return vk; }
