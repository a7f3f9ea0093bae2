/*
 * Checks lists of axis entries that are looked up by index for a value, a text and whether the
 * entry is valid. Order lists and evenly spaced lists are built directly. The last test has
 * CreateAxeNotes pick the list from a buffer and compares title, unit and count.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "buffers/DataBuffer.h"
#include "buffers/signals/DataBufferOrda.h"
#include "buffers/signals/DataBufferSpec.h"
#include "buffers/signals/DataBufferTime.h"
#include "graphs/axes/AxeNotes.h"

namespace {

TEST(AxeNotes, OrderLists) {
  // The count of 11 covers the indexes 0 to 10, so an index equals its order and slot 0 is left
  // for the half order.
  const AxeNotesOrda withoutHalf(11, L"n", L"", false);
  EXPECT_FALSE(withoutHalf.IsValid(0));
  for (std::uint32_t i = 1; i <= 10; ++i) {
    EXPECT_TRUE(withoutHalf.IsValid(i)) << i;
    EXPECT_EQ(withoutHalf.GetValue(i), i);
    EXPECT_EQ(withoutHalf.GetText(i), std::to_wstring(i)) << i;
  }
  EXPECT_FALSE(withoutHalf.IsValid(11));
  const AxeNotesOrda withHalf(11, L"n", L"", true);
  EXPECT_TRUE(withHalf.IsValid(0));
  EXPECT_EQ(withHalf.GetText(0), L"1/2");
  // The half order reads "1/2" but its value is 0.0, not 0.5.
  EXPECT_EQ(withHalf.GetValue(0), 0.0);
}

TEST(AxeNotes, EvenlySpacedValues) {
  const AxeNotesCommon lines(400, L"f", L"Hz", 0.0, 2.5);
  // Start plus index times step: 0.0 + 3 * 2.5 = 7.5, exact in binary, so plain equality holds.
  EXPECT_EQ(lines.GetValue(3), 7.5);
  EXPECT_EQ(lines.GetText(3), L"7.5");
  EXPECT_EQ(lines.GetText(399), L"997.5");
  EXPECT_TRUE(lines.IsValid(399));
  EXPECT_FALSE(lines.IsValid(400));
  const AxeNotesCommon fine(10, L"t", L"s", 0.5, 1.0 / 3.0);
  EXPECT_EQ(fine.GetText(1), L"0.833333");  // six significant digits
}

TEST(AxeNotes, ListOfABufferFollowsItsAbscissa) {
  const m7100::DataBuffer plain;  // no abscissa
  const auto notes = CreateAxeNotes(plain);
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(notes->GetTitle(), L"");
  EXPECT_EQ(notes->GetUnit(), L"");
  // A negative length is raised to 0 before the cast, which would otherwise turn it into a huge
  // count.
  EXPECT_EQ(notes->GetCount(), static_cast<std::uint32_t>(std::max(0, plain.GetArrayLength())));

  const struct {
    const char* name;
    std::unique_ptr<m7100::DataBuffer> buffer;
    const wchar_t* title;
    const wchar_t* unit;
  } cases[] = {
      {"time", std::make_unique<m7100::DataBufferTime>(), L"t", L"s"},
      {"spectrum", std::make_unique<m7100::DataBufferSpec>(), L"f", L"Hz"},
      {"orders", std::make_unique<m7100::DataBufferOrda>(), L"n", L""},
  };
  for (const auto& c : cases) {
    const auto list = CreateAxeNotes(*c.buffer);
    ASSERT_NE(list, nullptr) << c.name;
    EXPECT_EQ(std::wstring(list->GetTitle().GetString()), c.title) << c.name;
    EXPECT_EQ(std::wstring(list->GetUnit().GetString()), c.unit) << c.name;
  }
  // An order buffer without an order setting of its own: orders 1 to 10, no half order.
  const auto orders = CreateAxeNotes(*cases[2].buffer);
  // Ten orders still give 11 entries, because the invalid index 0 keeps its slot.
  EXPECT_EQ(orders->GetCount(), 11u);
  EXPECT_FALSE(orders->IsValid(0));
  EXPECT_TRUE(orders->IsValid(10));
}

}  // namespace
