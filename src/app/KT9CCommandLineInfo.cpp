/*
 * Turns the argument vector into the parsed fields: ParseArguments converts each argument from
 * UTF-8, takes off one flag mark and passes the rest to ParseParam, which fills the matching
 * field. Fields that no flag matches keep their defaults. Print and JoinArguments serve the log
 * and change no field.
 */
#include "app/KT9CCommandLineInfo.h"

#include "core/log/Logger.h"
#include "core/text/FileTexts.h"
#include "platform/base/TextCodec.h"

// out is written only on a match, so a failed try keeps its earlier value; a bare "record:"
// matches and empties it.
bool KT9CCommandLineInfo::MatchPrefix(const CString& param, const wchar_t* prefix, CString& out) {
  const std::wstring& text = param.str();
  const std::wstring start(prefix);
  if (text.size() < start.size() || text.compare(0, start.size(), start) != 0) return false;
  out = CString(text.substr(start.size()));
  return true;
}

void KT9CCommandLineInfo::ParseParam(const wchar_t* param, bool isFlag, bool isLast) {
  (void)isLast;
  if (!isFlag || param == nullptr) return;
  const CString text(param);
  if (text == L"online") {
    online = true;
    return;
  }
  CString idText;
  if (MatchPrefix(text, L"workdir:", pathWorkdir) || MatchPrefix(text, L"record:", pathRecord) ||
      MatchPrefix(text, L"proj:", pathProject)) {
    return;
  }
  if (MatchPrefix(text, L"id:", idText)) {
    // "id:-1" thus gives 0xFFFFFFFF, the same value as the default.
    unsigned value = 0;
    // As "%u" reads it: a leading minus wraps, text that is no number leaves the id.
    if (ScanWText(idText.GetString(), L"%u", &value) == 1) id = value;
  }
}

void KT9CCommandLineInfo::ParseArguments(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    std::wstring param = pm::Utf8ToWide(argv[i] != nullptr ? argv[i] : "");
    const bool isFlag = !param.empty() && (param[0] == L'-' || param[0] == L'/');
    // One mark goes, no more: "--online" arrives as "-online" and matches nothing.
    if (isFlag) param.erase(0, 1);
    ParseParam(param.c_str(), isFlag, i + 1 == argc);
  }
}

CString KT9CCommandLineInfo::JoinArguments(int argc, const char* const* argv) {
  std::wstring joined;
  for (int i = 1; i < argc; ++i) {
    // Arguments are not quoted, so one that holds blanks cannot be told from two.
    if (i > 1) joined += L' ';
    joined += pm::Utf8ToWide(argv[i] != nullptr ? argv[i] : "");
  }
  return CString(joined);
}

void KT9CCommandLineInfo::Print(const CString& rawCommandLine) const {
  if (!rawCommandLine.IsEmpty()) MainLog.WriteLog(0, L"args = %s", rawCommandLine);
  if (!pathWorkdir.IsEmpty()) MainLog.WriteLog(0, L"pathWorkdir = %s", pathWorkdir);
  if (!pathRecord.IsEmpty()) MainLog.WriteLog(0, L"pathRecord = %s", pathRecord);
  if (online) MainLog.WriteLog(0, L"online unit mode");
  if (!pathProject.IsEmpty()) {
    MainLog.WriteLog(0, L"pathProject = %s", pathProject);
    MainLog.WriteLog(0, L"id = %u", id);
  }
}
