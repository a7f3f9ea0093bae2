/*
 * Checks that SplitToInts reads a separated list of signed numbers and JoinInts writes one with ",
 * " between them.
 */
#include "controls/IntListText.h"

#include <gtest/gtest.h>
#include "platform/base/TextCodec.h"

namespace {

TEST(IntListTextTest, SplitToIntsTakesOnlyWholeNumberLists) {
  const struct {
    const wchar_t* text;
    std::vector<int> values;
  } cases[] = {
      {L"4, 125, 246, 367, 488", {4, 125, 246, 367, 488}},
      {L"-3,+7", {-3, 7}},
      {L"42", {42}},
      {L"", {}},
      {L"1,,2", {}},
      {L"1, 2x", {}},
      {L"abc", {}},
      {L"1,2,", {}},
      {L"99999999999", {}},
  };
  // One bad part empties the whole result: "1, 2x" gives no values, not {1}. Empty text gives the
  // same empty list.
  for (const auto& c : cases) {
    EXPECT_EQ(SplitToInts(CString(c.text), L','), c.values) << pm::WideToUtf8(c.text);
  }
}

TEST(IntListTextTest, JoinIntsSeparatesWithCommaAndBlank) {
  EXPECT_EQ(JoinInts({4, 125, -3}), L"4, 125, -3");
  EXPECT_EQ(JoinInts({}), L"");
}

}  // namespace
