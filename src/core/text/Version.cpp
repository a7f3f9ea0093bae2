#include "core/text/Version.h"

#include <cstdio>
#include <cstring>

#include "platform/base/TextCodec.h"

const wchar_t* AppName() { return L"Panel Mirror"; }

std::wstring AppVersionText() { return pm::Utf8ToWide(PM_VERSION_TEXT); }

std::wstring AppBuildDate() {
  // __DATE__ is "Mmm dd yyyy".
  static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const char* date = __DATE__;
  char month[4] = {date[0], date[1], date[2], 0};
  const char* at = std::strstr(kMonths, month);
  int day = 0;
  int year = 0;
  std::sscanf(date + 4, "%d %d", &day, &year);
  char text[40];  // room for any int the compiler assumes, so the format is never cut
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, at ? static_cast<int>(at - kMonths) / 3 + 1 : 0, day);
  return pm::Utf8ToWide(text);
}
