#pragma once
// The names of the WAV export encodings: 0 "PCM, 24 bit", 1 "PCM, 16 bit", any other "???".

#include <cstdint>

#include "platform/base/CString.h"

// The name of an encoding code.
CString GetLanguageText(std::int64_t code);
// The name of the encoding a setting holds; no setting gives "???".
CString GetExportFormatText(const std::uint32_t* code);
