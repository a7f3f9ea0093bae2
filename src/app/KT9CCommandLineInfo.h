#pragma once
// The program's command line: the work folder, a record to open, the project and item of
// a batch measurement, and the on-line unit mode ("-online"). Only flags count (a leading "-" or "/"); their prefixes
// are compared exactly, a flag that matches none is ignored, and a later flag with the
// same prefix wins.

#include <cstdint>
#include <vector>

#include "platform/base/CString.h"

class KT9CCommandLineInfo {
 public:
  // One parameter without its leading "-" or "/" (isFlag tells whether it had one).
  void ParseParam(const wchar_t* param, bool isFlag, bool isLast);
  // Every parameter of the vector (the program name first, as main receives it).
  void ParseArguments(int argc, const char* const* argv);
  // True when param begins with prefix; the rest of param goes to out.
  static bool MatchPrefix(const CString& param, const wchar_t* prefix, CString& out);
  // The parsed values into the main log.
  void Print(const CString& rawCommandLine) const;
  // The parameters joined with blanks, as the log shows them.
  static CString JoinArguments(int argc, const char* const* argv);

  CString pathWorkdir;
  CString pathRecord;
  CString pathProject;
  std::uint32_t id = 0xFFFFFFFFu;
  // Run as an unattended on-line unit, without a window.
  bool online = false;
};
