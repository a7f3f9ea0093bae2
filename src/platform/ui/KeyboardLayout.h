#pragma once
// The keyboard layout calls of the platform: the keyboard state, virtual-key and scan-code
// mapping, the characters a key gives and key names, after an XKB keyboard layout.
//
// Virtual-key codes of letters and digits stand for the key that types that character in
// the layout (so 'Z' is the key beside T on a German keyboard); the punctuation codes
// (0xBA to 0xC0, 0xDB to 0xDE, 0xE2) and the other keys keep their places on a US keyboard.
// Scan codes are those of a PC keyboard. Text is one code point per wchar_t.

#include <string>

#include "platform/base/WinTypes.h"

inline constexpr UINT MAPVK_VK_TO_VSC = 0;
inline constexpr UINT MAPVK_VSC_TO_VK = 1;
inline constexpr UINT MAPVK_VK_TO_CHAR = 2;

// The 256 key bytes of GetKeyState (0x80 down, 0x01 toggled) as this thread's messages left them.
BOOL GetKeyboardState(BYTE* keyState);
// A virtual-key code to its scan code, a scan code to its virtual-key code, or a virtual-key code
// to its unshifted character (upper case for letters; a dead key has bit 31 set); 0 when none.
UINT MapVirtualKey(UINT code, UINT mapType);
// The characters the key gives with the modifiers of keyState (Shift, Caps Lock toggled, Ctrl and
// Alt together for AltGr): their count; 0 for none or a key-up (bit 15 of scanCode); -1 for a dead
// key, whose spacing character is written and which stays pending for the next call. Flags bit 2
// (4) gives the key's own characters and leaves the pending dead key as it is, neither used nor
// changed (what a label shows, while an accent typed waits for its letter). Pending dead keys are
// per thread.
int ToUnicode(UINT virtualKey, UINT scanCode, const BYTE* keyState, wchar_t* buffer, int bufferSize, UINT flags);
// The name of the key of lParam's scan code (bits 16 to 23, bit 24 extended): a character key
// its character in upper case, other keys a word such as "Shift"; the length, 0 when unknown.
int GetKeyNameText(LONG lParam, wchar_t* buffer, int size);

namespace pm {
// The XKB layout ("us", "de", "fr", ...); an unknown one gives "us" and a log line. False then.
bool SetKeyboardLayout(const std::string& layout);
// The layout in use: the one set, else XKB_DEFAULT_LAYOUT of the environment, else "us".
std::string GetKeyboardLayout();
}  // namespace pm
