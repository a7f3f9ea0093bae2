// Key callbacks and the references that run them later: a reference reaches the callback it
// was given while that stands and nothing once it has ended with its owner; a copy of a
// callback lives on its own; and the holders besides the soft-key bar (a keypad button, an
// entry's change callback, a value row's unit callback) let a callback go with its owner.

#include "controls/keys/Ftion.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/entry/smart/UnitEntry.h"
#include "controls/entry/smart/ValueEntry.h"
#include "controls/keys/KeypadButton.h"

namespace {

// An owner whose operation counts its runs in a counter that outlives it.
struct Owner {
  explicit Owner(int* counter) : runs(counter) {}
  void Run() { ++*runs; }
  int* runs;
  FtionVoid<Owner> run{this, &Owner::Run, true};
};

TEST(FtionRefs, AReferenceReachesItsOwnCallbackUntilThatEnds) {
  int runs = 0;
  auto owner = std::make_unique<Owner>(&runs);
  const FtionRef none;
  const FtionRef null(nullptr);
  const FtionRef ref(&owner->run);
  EXPECT_EQ(none.Get(), nullptr);
  EXPECT_FALSE(none.IsGone());
  EXPECT_EQ(null.Get(), nullptr);
  EXPECT_FALSE(null.IsGone());
  EXPECT_EQ(ref.Get(), &owner->run);
  EXPECT_FALSE(ref.IsGone());

  {
    // A copy is a callback of its own: a reference to it never reaches the original, and
    // ends with the copy while the original's stays.
    FtionVoid<Owner> copy = owner->run;
    const FtionRef toCopy(&copy);
    EXPECT_EQ(toCopy.Get(), &copy);
    copy = owner->run;  // assigned: still the same callback object
    EXPECT_EQ(toCopy.Get(), &copy);
    std::vector<FtionRef> leftBehind;
    {
      FtionVoid<Owner> inner = copy;
      leftBehind.emplace_back(&inner);
    }
    EXPECT_TRUE(leftBehind[0].IsGone());
    EXPECT_EQ(leftBehind[0].Get(), nullptr);
    EXPECT_EQ(toCopy.Get(), &copy);
  }
  EXPECT_EQ(ref.Get(), &owner->run);

  // Callbacks kept in a vector that grows move to new places: references to the old places
  // are gone, never left pointing at freed storage.
  std::vector<FtionVoid<Owner>> grown;
  grown.emplace_back(owner.get(), &Owner::Run, false);
  const FtionRef first(&grown[0]);
  for (int k = 0; k < 8; ++k) grown.emplace_back(owner.get(), &Owner::Run, false);
  EXPECT_TRUE(first.IsGone());
  EXPECT_EQ(FtionRef(&grown[0]).Get(), &grown[0]);

  owner.reset();
  EXPECT_TRUE(ref.IsGone());
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_EQ(runs, 0);
}

// The holders that run a callback later, each given the callback of an owner that then
// closes: nothing runs afterwards.
TEST(FtionRefs, KeypadButtonsAndEntriesLetACallbackGoWithItsOwner) {
  int runs = 0;
  auto owner = std::make_unique<Owner>(&runs);
  KeypadButton button(L"7", 0, 0, 50, 50, &owner->run, 0);
  smart::FtionChange change(&owner->run);
  smart::ValueEntry<double> row;
  row.SetOnUnitChange(&owner->run);
  smart::UnitEntry entry;
  button.Press();
  change.OnChange(entry);
  row.OnUnitChanged();
  ASSERT_EQ(runs, 3);
  EXPECT_TRUE(button.IsAutoRepeat());

  owner.reset();
  button.Press();
  change.OnChange(entry);
  row.OnUnitChanged();
  EXPECT_EQ(runs, 3);
  EXPECT_FALSE(button.IsAutoRepeat());
}

}  // namespace
