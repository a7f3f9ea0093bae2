#pragma once

#include <string>

// The program's name and version as the about box and the log show them.
const wchar_t* AppName();
std::wstring AppVersionText();
// The day the program was built, "YYYY-MM-DD".
std::wstring AppBuildDate();
