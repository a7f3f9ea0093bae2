/*
 * Checks the application name and that the version text contains a dot.
 */
#include <gtest/gtest.h>

#include "core/text/Version.h"

TEST(Version, NameAndVersionText) {
  EXPECT_STREQ(AppName(), L"Panel Mirror");
  const std::wstring v = AppVersionText();
  ASSERT_FALSE(v.empty());
  EXPECT_NE(v.find(L'.'), std::wstring::npos);
}
