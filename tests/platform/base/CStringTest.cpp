#include <gtest/gtest.h>

#include "platform/base/CString.h"

TEST(CString, PartsAndSearch) {
  const CString s(L"alpha,beta");
  EXPECT_EQ(s.GetLength(), 10);
  EXPECT_EQ(s.Left(5), L"alpha");
  EXPECT_EQ(s.Right(4), L"beta");
  EXPECT_EQ(s.Mid(6), L"beta");
  EXPECT_EQ(s.Mid(6, 2), L"be");
  EXPECT_EQ(s.Left(99), s);
  EXPECT_EQ(s.Find(L','), 5);
  EXPECT_EQ(s.Find(L"beta"), 6);
  EXPECT_EQ(s.Find(L'x'), -1);
  EXPECT_EQ(s.ReverseFind(L'a'), 9);
}
