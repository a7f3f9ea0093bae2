#pragma once
// A temporary folder, the main log captured and the file-call fault hooks, for the tests
// of the file helpers and of the files written through them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "core/MainLogCapture.h"
#include "core/fs/UtilsError.h"
#include "core/text/ErrorTexts.h"
#include "platform/base/FaultHooks.h"
#include "platform/base/TextCodec.h"

namespace {

using pm::Utf8ToWide;
using pm::WideToUtf8;

namespace fs = std::filesystem;
using pm::test::ReadFileBytes;
using pm::test::WriteFileBytes;

inline std::wstring SystemText(DWORD code) {
  const std::wstring text = GetWinErrorMessage(code).str();
  EXPECT_FALSE(text.empty()) << "no system text for " << code;
  return text;
}

inline std::string Utf8(const std::wstring& text) { return WideToUtf8(text); }

inline bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  for (const auto& l : lines)
    if (l == line) return true;
  return false;
}

class FileHelpersTest : public ::testing::Test {
 protected:
  std::string P(const std::string& name) const { return dir_.File(name); }
  CString W(const std::string& name) const { return CString(Utf8ToWide(dir_.File(name))); }

  // Runs the call, which must throw a utils::UtilsError, and gives that error's texts
  // joined with "|".
  template <class Call>
  std::wstring ThrownChain(Call call) {
    try {
      call();
    } catch (const utils::UtilsError& e) {
      return e.Join(L"|").str();
    }
    ADD_FAILURE() << "nothing thrown";
    return {};
  }

  pm::test::TempDir dir_;
  pm::test::MainLogCapture log_;
  pm::FaultScope faults_;
};

}  // namespace
