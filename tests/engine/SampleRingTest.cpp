#include "engine/SampleRing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Entry k of each ring kind, and the k it was made from.
double Make(double, int k) { return k; }
SampleFlagEntry Make(SampleFlagEntry, int k) { return {static_cast<double>(k), static_cast<std::uint8_t>(k & 1)}; }
DualSampleEntry Make(DualSampleEntry, int k) { return {static_cast<double>(k), -k * 2.0, static_cast<std::uint8_t>(k & 1)}; }
ComplexSampleEntry Make(ComplexSampleEntry, int k) { return {static_cast<double>(k), k + 0.5}; }

int KeyOf(double e) { return static_cast<int>(e); }
int KeyOf(const SampleFlagEntry& e) {
  EXPECT_EQ(e.flag, static_cast<int>(e.value) & 1);
  return static_cast<int>(e.value);
}
int KeyOf(const DualSampleEntry& e) {
  EXPECT_EQ(e.second, -2 * e.first);
  return static_cast<int>(e.first);
}
int KeyOf(const ComplexSampleEntry& e) {
  EXPECT_EQ(e.im, e.re + 0.5);
  return static_cast<int>(e.re);
}

// The ring's storage: its one array of entries, or its array of values beside the flags.
template <class Ring>
const void* StorageOf(const Ring& ring) {
  if constexpr (requires { ring.Values(); }) {
    EXPECT_EQ(ring.Values() == nullptr, ring.Flags() == nullptr);
    return ring.Values();
  } else {
    return ring.Data();
  }
}

template <class Ring>
class SampleRingTest : public ::testing::Test {
 protected:
  using Entry = std::remove_cv_t<std::remove_reference_t<decltype(std::declval<Ring>()[0])>>;
  static Entry E(int k) { return Make(Entry{}, k); }
  static void Fill(Ring& ring, int from, int count) {
    for (int k = from; k < from + count; ++k) {
      ring.Push(E(k));
    }
  }
  static std::vector<int> Keys(const Ring& ring, std::uint32_t count) {
    std::vector<int> keys;
    for (std::uint32_t i = 0; i < count; ++i) {
      keys.push_back(KeyOf(ring[i]));
    }
    return keys;
  }
};

using RingKinds = ::testing::Types<SampleRing, SampleFlagRing, ValueFlagRing, DualSampleRing, ComplexSampleRing>;
TYPED_TEST_SUITE(SampleRingTest, RingKinds);

TYPED_TEST(SampleRingTest, CapacityZeroIsFullAtOnceAndAcceptsNoEntries) {
  TypeParam ring;
  ASSERT_TRUE(ring.Init(0, 50));
  EXPECT_TRUE(ring.IsFull());
  EXPECT_FALSE(ring.IsAllocated());
  EXPECT_EQ(ring.PercentCount(), 0u);
  this->Fill(ring, 0, 3);  // writes nowhere
  EXPECT_EQ(ring.Position(), 0u);
  EXPECT_EQ(StorageOf(ring), nullptr);
}

TYPED_TEST(SampleRingTest, OneMoreThanCapacityOverwritesTheFirstEntry) {
  TypeParam ring;
  ASSERT_TRUE(ring.Init(4));
  EXPECT_FALSE(ring.IsFull());
  this->Fill(ring, 10, 4);
  EXPECT_TRUE(ring.IsFull());
  EXPECT_EQ(ring.Position(), 0u);
  this->Fill(ring, 14, 1);
  EXPECT_TRUE(ring.IsFull());
  EXPECT_EQ(ring.Position(), 1u);
  EXPECT_EQ(this->Keys(ring, 4), (std::vector<int>{14, 11, 12, 13}));
  ring.Reset();
  EXPECT_FALSE(ring.IsFull());
  EXPECT_EQ(ring.Position(), 0u);
}

// A run pushed in one call leaves what as many single pushes leave: entries, position and fullness, across the
// ring's end and more than once around it.
TYPED_TEST(SampleRingTest, ARunPushedAtOnceEqualsItsSinglePushes) {
  struct Case {
    int before, run;
  };
  for (const Case& c : {Case{0, 0}, Case{0, 3}, Case{2, 2}, Case{2, 3}, Case{3, 9}, Case{5, 1}, Case{0, 5}}) {
    SCOPED_TRACE(testing::Message() << c.before << " then " << c.run);
    TypeParam single;
    TypeParam run;
    ASSERT_TRUE(single.Init(5));
    ASSERT_TRUE(run.Init(5));
    for (TypeParam* ring : {&single, &run}) {  // every entry defined, the ring empty again
      this->Fill(*ring, 50, 5);
      ring->Reset();
    }
    this->Fill(single, 0, c.before);
    this->Fill(run, 0, c.before);
    this->Fill(single, 100, c.run);
    run.PushEach(static_cast<std::uint32_t>(c.run), [](std::uint32_t k) { return TestFixture::E(100 + static_cast<int>(k)); });
    EXPECT_EQ(run.Position(), single.Position());
    EXPECT_EQ(run.IsFull(), single.IsFull());
    EXPECT_EQ(this->Keys(run, 5), this->Keys(single, 5));
  }
}

TYPED_TEST(SampleRingTest, CopyInOrderTakesTheOldestFirst) {
  struct Case {
    int sourcePosition;
    std::vector<int> expected;
  };
  for (const Case& c : {Case{3, {3, 4, 5, 6, 7}}, Case{6, {6, 7, 0, 1, 2}}}) {
    SCOPED_TRACE(c.sourcePosition);
    TypeParam source;
    ASSERT_TRUE(source.Init(8));
    this->Fill(source, 0, 8);
    // Push the keys again from the write position on, so that entry i holds key i.
    for (int k = 0; k < c.sourcePosition; ++k) {
      source.Push(this->E(k));
    }
    ASSERT_EQ(source.Position(), static_cast<std::uint32_t>(c.sourcePosition));
    TypeParam destination;
    ASSERT_TRUE(destination.Init(5));
    destination.CopyInOrder(source);
    EXPECT_EQ(this->Keys(destination, 5), c.expected);
    EXPECT_TRUE(destination.IsFull());
    EXPECT_EQ(destination.Position(), 5u);
    // The next entry goes to the start, as for a ring that has just wrapped.
    destination.Push(this->E(99));
    EXPECT_EQ(KeyOf(destination[0]), 99);
    EXPECT_EQ(destination.Position(), 1u);
  }
  // A larger destination receives all of the source and is not full.
  TypeParam source;
  ASSERT_TRUE(source.Init(3));
  this->Fill(source, 0, 4);
  TypeParam destination;
  ASSERT_TRUE(destination.Init(6));
  destination.CopyInOrder(source);
  EXPECT_EQ(this->Keys(destination, 3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(destination.Position(), 3u);
  EXPECT_FALSE(destination.IsFull());
}

TYPED_TEST(SampleRingTest, KeepOverlapMovesTheNewestPercentToTheStart) {
  TypeParam ring;
  ASSERT_TRUE(ring.Init(1024, 25));
  EXPECT_EQ(ring.PercentCount(), 256u);
  this->Fill(ring, 0, 1024);
  ring.KeepOverlap();
  EXPECT_EQ(ring.Position(), 256u);
  EXPECT_FALSE(ring.IsFull());
  EXPECT_EQ(KeyOf(ring[0]), 768);
  EXPECT_EQ(KeyOf(ring[255]), 1023);
  ring.Init(1024, 0);
  this->Fill(ring, 0, 1024);
  ring.KeepOverlap();
  EXPECT_EQ(ring.Position(), 0u);
  EXPECT_FALSE(ring.IsFull());
}

TEST(SampleRing, TooLargeACapacityFailsWithoutARing) {
  ComplexSampleRing ring;  // 64 GiB
  EXPECT_FALSE(ring.Init(0xFFFFFFFFu));
  EXPECT_EQ(ring.Capacity(), 0u);
  ring.Push({1.0, 2.0});  // writes nowhere
}

}  // namespace
