#pragma once
// GetVersion: the version Windows reports to a program without a manifest, 6.2 (major in
// the low byte, minor in the next byte, build 9200 in the high word).

#include "platform/base/WinTypes.h"

DWORD GetVersion();
