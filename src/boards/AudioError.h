#pragma once
// The error of one audio call: what failed (kind) and the device's code. Kind 0 with
// code 0 is no error.

#include <string>

#include "platform/base/CString.h"

class AudioError {
 public:
  enum Kind : int {
    kNone = 0,
    kInvalidData = 1,
    kUnsupportedSpeed = 2,
    kConnect = 3,
    kCooperativeLevel = 4,
    kCreateBuffer = 5,
    kPlay = 6,
  };

  // "Unknown", "Invalid data pointer", ... "Play error"; any other kind "Unknown".
  static const wchar_t* GetKindText(int kind);
  // Stores both and logs "AUDIO ERROR: %s (0x%x - %s)" with the device's text.
  void Set(int kind, int code, const std::string& deviceText = std::string());
  void Clear() { kind_ = kNone, code_ = 0; }
  bool IsSet() const { return kind_ != kNone || code_ != 0; }
  int GetKind() const { return kind_; }
  int GetCode() const { return code_; }

 private:
  int kind_ = kNone;
  int code_ = 0;
};
