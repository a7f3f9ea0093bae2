#pragma once

#include <string>

// The program's name and version as the about box and the log show them.
const wchar_t* AppName();
std::wstring AppVersionText();
