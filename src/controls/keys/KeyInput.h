#pragma once
// The keyboard's lock states and synthetic key presses.

// The toggle bit of the key (Caps Lock on, ...).
bool IsKeyToggled(int virtualKey);
// Presses and releases the key once when its toggle state differs from `on`.
void SetKeyToggle(int virtualKey, bool on);
// Two presses and releases of the key in one input.
void SendKeyDoubleTap(int virtualKey);
