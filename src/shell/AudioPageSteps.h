#pragma once
// The steps the two listening pages (stethoscope and ultrasound) share around their
// MeasEngineStethoscope: starting it with the loop-end notice routed to the main window, the
// "Buffering" notice while the sound output fills, the word that no sound device plays, the box
// of an audio failure at the end,
// and the arrow keys over the record-preview strip.

#include <functional>
#include <memory>
#include <vector>

#include "platform/base/WinTypes.h"

class CNotifyWnd;
class MeasEngineStethoscope;
class ScreenModul;

// Creates the engine in the mode, initialises it with the channels and starts it under the
// page's progress UI (timer 2 fast or at the normal period). beforeStart runs between
// initialisation and start. False, with the engine's lines under "Error" and no engine left,
// when it does not start. The caller has checked the hardware.
bool StartAudioEngine(ScreenModul& page, std::unique_ptr<MeasEngineStethoscope>& engine, int mode,
                      const std::vector<BYTE>& channels, const std::function<void(MeasEngineStethoscope&)>& beforeStart,
                      bool fast);
// Stops, closes and deletes the engine, its loop-end notice cut first so that it cannot
// reach a page that is gone. Nothing without an engine.
void ReleaseAudioEngine(std::unique_ptr<MeasEngineStethoscope>& engine);
// A state of 0 or more shows the notice with it as the percentage (made on first use); a
// negative state deletes it.
void ShowBufferingState(std::unique_ptr<CNotifyWnd>& notice, int state);
// "Audio Error:\n" and the text of the failure's kind; nothing for kind 0.
void ShowAudioError(int kind);
// The poll's word on the sound: the "Buffering" notice while the output fills, and, once per
// measurement, that no sound device plays, as the measurement's notice (whose keys go on in
// silence or stop). told keeps whether it was said.
void ShowSoundState(ScreenModul& page, const MeasEngineStethoscope& engine, std::unique_ptr<CNotifyWnd>& buffering,
                    bool& told);
// What the end of a measurement has to tell: the kind of an audio failure, and whether no
// sound device played while the notice never said so.
struct AudioEnd {
  int kind = 0;
  bool silent = false;
};
// Releases the ended engine and keeps what its end has to tell; told is reset.
AudioEnd ReleaseEndedAudioEngine(std::unique_ptr<MeasEngineStethoscope>& engine, bool& told);
// The boxes of that end. Called last: Home may take the page while a box stands.
void TellAudioEnd(const AudioEnd& end);
// Left, Right, Up and Down on a page with the record-preview strip: with the strip shown they
// step the replay, end it and choose the next item; without it Left and Right change the
// volume and Up runs upWithoutPreview. Always handled.
bool AudioPageArrowKey(ScreenModul& page, int vk, const std::function<void()>& upWithoutPreview);
