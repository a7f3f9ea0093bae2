#pragma once
// The program's folder layout on a temporary work folder, made once per test process.

#include "common/TempDir.h"
#include "core/fs/AppPaths.h"

namespace pm::test {

inline const AppPaths& WorkLayout() {
  static TempDir work;
  static const bool made = [] {
    AppPaths::Init(CString(work.wpath().c_str()));
    return true;
  }();
  (void)made;
  return AppPaths::Get();
}

}  // namespace pm::test
