/*
 * Checks the buffers that hold the values before a trigger. A ring first drops a number of
 * settling values, then stores and overwrites the oldest, and copies its content in time order
 * into a buffer that counts its fill. A trigger request is granted only when the ring is full; an
 * earlier one is withdrawn, and the ring starts over with a longer settling time. The complex ring
 * does the same for pairs.
 */
#include <gtest/gtest.h>

#include <vector>

#include "analysis/FillCountBuffer.h"
#include "analysis/triggers/ComplexPretriggerRing.h"
#include "analysis/triggers/PretriggerRing.h"

namespace {

// Takes only the filled part, so unused capacity never enters a comparison.
std::vector<double> Filled(const FillCountBuffer& buffer) {
  return std::vector<double>(buffer.Data(), buffer.Data() + buffer.GetFill());
}

// Includes both ends; steps of 1.0 are exact for the whole numbers used here.
std::vector<double> Range(double from, double to) {
  std::vector<double> v;
  for (double x = from; x <= to; x += 1.0) v.push_back(x);
  return v;
}

}  // namespace

TEST(PretriggerRing, KeepsTheLatestValuesInOrder) {
  PretriggerRing ring(0, 1000);
  for (int i = 0; i < 5000; ++i) ring.Push(i);
  EXPECT_TRUE(ring.IsFull());
  FillCountBuffer out;
  out.Allocate(1000);
  ring.CopyInOrder(out);
  EXPECT_EQ(Filled(out), Range(4000, 4999));
  EXPECT_TRUE(out.IsFull());
}

TEST(PretriggerRing, SettlesBeforeStoringAndLongerAfterAnEarlyTrigger) {
  // The first argument is both the number of values to drop and part of the capacity: 3 + 2 = 5.
  PretriggerRing ring(3, 2);  // capacity 5
  FillCountBuffer out;
  out.Allocate(5);
  for (int i = 0; i < 8; ++i) ring.Push(i);  // 0, 1, 2 dropped
  EXPECT_TRUE(ring.IsFull());
  ring.CopyInOrder(out);
  EXPECT_EQ(Filled(out), Range(3, 7));

  ring.Clear();
  EXPECT_FALSE(ring.IsFull());
  ring.Push(100);
  bool request = true;
  // The request is passed by reference and cleared on refusal, so the caller must raise it again.
  // Settling then takes five times the usual 3 values.
  EXPECT_FALSE(ring.RestartIfRequested(request));  // too early: emptied, 15 to settle
  EXPECT_FALSE(request);
  for (int i = 0; i < 20; ++i) ring.Push(i);  // 0..14 dropped
  request = true;
  EXPECT_TRUE(ring.RestartIfRequested(request));
  EXPECT_TRUE(request);
  // The output is still full from the copy before, so copying replaces its content and does not
  // append.
  ring.CopyInOrder(out);
  EXPECT_EQ(Filled(out), Range(15, 19));
  request = false;
  EXPECT_FALSE(ring.RestartIfRequested(request));
}

TEST(PretriggerRing, CopiesTheOldestIntoASmallerOutput) {
  PretriggerRing ring(0, 6);
  for (int i = 0; i < 8; ++i) ring.Push(i);  // holds 2..7, oldest at position 2
  FillCountBuffer out;
  out.Allocate(4);
  // Values 6 and 7 have overwritten positions 0 and 1. Reading starts at position 2 and stops
  // after four values, so the newest two are left out.
  ring.CopyInOrder(out);
  EXPECT_EQ(Filled(out), Range(2, 5));
  EXPECT_TRUE(out.IsFull());

  // A ring that has not wrapped copies its unwritten tail first.
  PretriggerRing partial(0, 4);
  partial.Push(1);
  partial.Push(2);
  FillCountBuffer all;
  all.Allocate(4);
  partial.CopyInOrder(all);
  EXPECT_EQ(Filled(all), (std::vector<double>{0, 0, 1, 2}));
}

TEST(PretriggerRing, RingWithoutStorageIsFullFromTheStart) {
  for (auto lengths : {std::pair{0, 0}, std::pair{-4, -1}}) {
    PretriggerRing ring(lengths.first, lengths.second);
    EXPECT_EQ(ring.GetCapacity(), 0);
    // With nothing to fill, waiting for a full ring would never end, so a request is granted at
    // once.
    EXPECT_TRUE(ring.IsFull());
    ring.Push(1.0);
    bool request = true;
    EXPECT_TRUE(ring.RestartIfRequested(request));
    EXPECT_TRUE(request);
    EXPECT_TRUE(ring.Clear());
    FillCountBuffer out;
    out.Allocate(3);
    ring.CopyInOrder(out);
    EXPECT_EQ(out.GetFill(), 0);
  }
  PretriggerRing negative(-3, 4);  // a negative settling count settles nothing
  negative.Push(5.0);
  FillCountBuffer out;
  out.Allocate(4);
  negative.CopyInOrder(out);
  // The negative count does not reduce the capacity of 4 either: the only value pushed is the
  // newest and lands in the last place.
  EXPECT_EQ(out.Data()[3], 5.0);
}

TEST(ComplexPretriggerRing, SettlesTwiceTheCountThenFiveTimesAfterAnEarlyTrigger) {
  // Twice the count of 2 is dropped, so pairs 4 to 6 remain; after an early trigger it is 5 * 2 =
  // 10.
  ComplexPretriggerRing ring(2, 1);  // capacity 3, 4 pairs dropped first
  for (int i = 0; i < 7; ++i) ring.Push(i, -i);
  EXPECT_TRUE(ring.IsFull());
  FillCountBuffer re, im;
  re.Allocate(3);
  im.Allocate(3);
  ring.CopyInOrder(re, im);
  EXPECT_EQ(Filled(re), Range(4, 6));
  EXPECT_EQ(Filled(im), (std::vector<double>{-4, -5, -6}));

  ring.Clear();
  bool request = true;
  EXPECT_FALSE(ring.RestartIfRequested(request));
  for (int i = 0; i < 13; ++i) ring.Push(i, i);  // 0..9 dropped
  EXPECT_TRUE(ring.IsFull());
  ring.CopyInOrder(re, im);
  EXPECT_EQ(Filled(re), Range(10, 12));
}

TEST(FillCountBuffer, AppendsWhatFits) {
  FillCountBuffer buffer;
  buffer.Allocate(4);
  const double values[] = {1, 2, 3};
  EXPECT_EQ(buffer.Append(values, 3), 3);
  EXPECT_FALSE(buffer.IsFull());
  // One place is left of four, so only the first value is stored, and the return value tells the
  // caller how many were taken.
  EXPECT_EQ(buffer.Append(values, 3), 1);
  EXPECT_TRUE(buffer.IsFull());
  EXPECT_EQ(Filled(buffer), (std::vector<double>{1, 2, 3, 1}));
  buffer.Clear();
  EXPECT_EQ(buffer.GetFill(), 0);
  // Allocating again replaces the old capacity, and a negative size counts as 0.
  buffer.Allocate(-2);
  EXPECT_EQ(buffer.GetCapacity(), 0);
  EXPECT_EQ(buffer.Append(values, 3), 0);
}
