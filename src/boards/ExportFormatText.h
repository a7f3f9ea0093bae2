#pragma once
// The name of a WAV export encoding: 0 "PCM, 24 bit", 1 "PCM, 16 bit", any other "???".

#include <cstdint>

#include "platform/base/CString.h"

CString GetExportFormatText(std::int64_t format);
