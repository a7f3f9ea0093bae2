/*
 * Keeps the kind and device code of a failed audio call and logs them as text.
 */
#include "boards/AudioError.h"

#include "core/log/Logger.h"

const wchar_t* AudioError::GetKindText(int kind) {
  // Indexed by kind, so the order must follow the enum, and the bound below must name the last
  // entry.
  static const wchar_t* const kTexts[] = {L"Unknown",
                                          L"Invalid data pointer",
                                          L"Unsupported playback speed",
                                          L"Cannot connect audio device",
                                          L"Cannot set cooperative level",
                                          L"Cannot create audio buffer",
                                          L"Play error"};
  return kind >= 0 && kind <= kPlay ? kTexts[kind] : kTexts[0];
}

void AudioError::Set(int kind, int code, const std::string& deviceText) {
  kind_ = kind;
  code_ = code;
  // %hs because the device's text is narrow.
  MainLog.WriteLog(0, L"AUDIO ERROR: %s (0x%x - %hs)", GetKindText(kind), code, deviceText.c_str());
}
