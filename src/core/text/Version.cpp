#include "core/text/Version.h"

#include "platform/base/TextCodec.h"

const wchar_t* AppName() { return L"Panel Mirror"; }

std::wstring AppVersionText() { return pm::Utf8ToWide(PM_VERSION_TEXT); }
