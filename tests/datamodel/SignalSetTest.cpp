/*
 * Checks how a set of per-channel values serves its own data, borrows name, unit, abscissa and
 * values from other sets through links, and caches the figures taken from its values. The producer
 * tests use a small transform: Update runs its set-up and computes a channel if that is not yet
 * done, and a change of the input clears the done marks below it. Writes through EditValues
 * announce themselves, while writes through GetOwnValueVector stay unseen until an invalidation.
 * Several tests plant values the second way to tell a cached result from a fresh one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/values/ValueFunctions.h"
#include "datamodel/signals/SignalSet.h"
#include "datamodel/signals/SignalTransform.h"

using m7100::SignalSet;
using Values = std::vector<double>;

namespace {

// A transform that doubles its input into one or two outputs and counts its work, to
// watch the producer protocol from outside.
class Doubler : public m7100::SignalTransform {
 public:
  // Both outputs start as links to the input with this transform as their producer. They are then
  // detached, because DoUpdate writes into them and needs arrays apart from the input's.
  explicit Doubler(SignalSet& input, bool twoOutputs = false)
      : input_(input), first_(input, this), second_(input, this) {
    RegisterOutput(first_);
    // DoUpdate fills second_ in either case; registering decides whether the transform counts it
    // among its outputs.
    if (twoOutputs) RegisterOutput(second_);
    first_.DetachValues(std::make_shared<m7100::SignalCharacteristicsCommon>());
    second_.DetachValues(std::make_shared<m7100::SignalCharacteristicsCommon>());
  }

  SignalSet& First() { return first_; }
  SignalSet& Second() { return second_; }
  // These count the calls that reach the hooks below, not the calls of Update, so an unchanged
  // count means that earlier work was reused.
  int prepares = 0;
  int updates = 0;

 private:
  void DoPrepare() override {
    ++prepares;
    // Passing the call on sets up a whole chain of transforms from whichever output is read last.
    input_.Prepare();
  }
  void DoUpdate(int channel) override {
    ++updates;
    // The input is brought up to date before it is read, so reading the last of two chained
    // doublers computes the first as well: 1 becomes 2, then 4.
    const Values& in = input_.Update(channel).GetValueVector(channel);
    for (SignalSet* out : {&first_, &second_}) {
      // EditValues would not do here: on an output it marks the channel as written by hand.
      Values& values = out->GetOwnValueVector(channel);
      values.resize(in.size());
      for (std::size_t i = 0; i < in.size(); ++i) values[i] = 2 * in[i];
    }
  }

  // Held by reference, so the input has to exist for as long as updates may run.
  SignalSet& input_;
  SignalSet first_;
  SignalSet second_;
};

// Makes a new object on each call, because a characteristics object records the one packet that
// owns it.
std::shared_ptr<m7100::SignalCharacteristics> Ampl() { return std::make_shared<m7100::SignalCharacteristicsAmpl>(); }

std::shared_ptr<const m7100::SignalUnit> Common(const m7100::Unit& unit) {
  return std::make_shared<const m7100::SignalUnitCommon>(unit);
}

std::shared_ptr<const m7100::SignalAbscissa> Abscissa(double start, double step, const wchar_t* label) {
  auto abscissa = std::make_shared<m7100::SignalAbscissa>();
  abscissa->start = start;
  abscissa->step = step;
  abscissa->label = label;
  return abscissa;
}

// Goes through EditValues so that cached figures and results computed from this channel are
// dropped. It also creates a missing channel.
void Fill(SignalSet& set, int channel, const Values& values) { set.EditValues(channel) = values; }

}  // namespace

TEST(SignalSet, NewChannelsTakeTheKindOfChannelZero) {
  SignalSet set(L"S", Ampl(), nullptr);
  const auto& packet = set.GetOrCreatePacket(3);
  EXPECT_EQ(packet->channel, 3);
  EXPECT_NE(m7100::AsCharacteristicsAmpl(packet->GetCharacteristics().get()), nullptr);
  EXPECT_NE(packet->GetCharacteristics(), set.GetCharacteristics(0));  // its own object
  EXPECT_EQ(packet->GetCharacteristics()->GetOwner(), packet.get());
  // A repeated request has to find the same packet, or the values stored in it would be lost.
  EXPECT_EQ(set.GetOrCreatePacket(3), packet);

  // Without a prototype every channel gets the placeholder kind.
  SignalSet plain(L"P", nullptr, nullptr);
  EXPECT_EQ(m7100::AsCharacteristicsAmpl(plain.GetCharacteristics(2).get()), nullptr);
  // An empty channel of the placeholder kind reports 0.0, where the amplitude kind reports the
  // undefined marker.
  EXPECT_EQ(plain.GetCharacteristics(2)->GetMaxAbs(), 0.0);
}

TEST(SignalSet, MissingChannelReadsAsEmpty) {
  SignalSet set(L"S", Ampl(), nullptr);
  EXPECT_TRUE(set.GetValueVector(7).empty());
  // A missing channel and an existing but empty one both give null, so a caller has to test the
  // pointer before indexing.
  EXPECT_EQ(set.GetValues(7), nullptr);
  EXPECT_EQ(set.GetValues(0), nullptr);  // channel 0 exists but holds nothing
  Fill(set, 0, {1.0, 2.0});
  ASSERT_NE(set.GetValues(0), nullptr);
  EXPECT_EQ(set.GetValues(0)[1], 2.0);
}

TEST(SignalSet, LargestAbsoluteValueAndPeak) {
  SignalSet set(L"S", Ampl(), nullptr);
  // Fetched once and kept through all the fills below, so it has to follow the set's current
  // values.
  auto figures = set.GetCharacteristics(0);

  // No values: no largest value and no peak (nothing read from an empty array).
  EXPECT_TRUE(m7100::IsUndefined(figures->GetMaxAbs()));
  EXPECT_TRUE(m7100::IsUndefined(figures->GetPeak()));

  Fill(set, 0, {-5.0, 3.0});
  EXPECT_EQ(figures->GetMaxAbs(), 5.0);
  EXPECT_EQ(figures->GetPeak(), 5.0);
  Fill(set, 0, {-3.0, 3.0});
  EXPECT_EQ(figures->GetMaxAbs(), 3.0);
  Fill(set, 0, {1.0});
  EXPECT_EQ(figures->GetMaxAbs(), 1.0);
  EXPECT_EQ(figures->GetPeak(), 5.0);  // the peak stays until reset
  figures->ResetPeak();
  // The reset drops the old 5.0, and the peak starts again from the present largest value.
  EXPECT_EQ(figures->GetPeak(), 1.0);

  // Cached: values changed behind the set's back are not seen until an invalidation.
  set.GetOwnValueVector(0) = {-9.0};
  EXPECT_EQ(figures->GetMaxAbs(), 1.0);
  set.InvalidateChannel(0);
  EXPECT_EQ(figures->GetMaxAbs(), 9.0);
  EXPECT_EQ(figures->GetPeak(), 9.0);
  // Emptying the channel is not enough: a peak outlives the values it came from, so the 9.0 has to
  // be reset too.
  set.ResetPeaks();
  set.GetOwnValueVector(0) = {};
  set.InvalidateValues();
  EXPECT_TRUE(m7100::IsUndefined(figures->GetMaxAbs()));
  EXPECT_TRUE(m7100::IsUndefined(figures->GetPeak()));
}

TEST(SignalSet, ResizeZeroedAndEditValues) {
  SignalSet set(L"S", Ampl(), nullptr);
  Fill(set, 1, Values(10, 3.0));
  // The zeroed form also clears the elements that remain: ten values of 3.0 become four of 0.0.
  EXPECT_EQ(set.ResizeValuesZeroed(1, 4), Values(4, 0.0));
  EXPECT_EQ(set.GetValueVector(1), Values(4, 0.0));
  Values& grown = set.ResizeValues(1, 6);
  EXPECT_EQ(grown, Values(6, 0.0));
}

TEST(SignalSet, LinksFollowTheirChains) {
  SignalSet base(L"Base", Ampl(), nullptr);
  base.SetUnit(Common(m7100::kUnitMmPerS));
  base.SetAbscissa(Abscissa(5.0, 0.25, L"f"));
  Fill(base, 0, {1.0, 2.0});
  Fill(base, 1, {3.0});

  // The chain runs from end over middle to base. Name, unit, abscissa and values are followed
  // separately, so one of them can stop early while the others still lead to base.
  SignalSet middle(base, nullptr);
  SignalSet end(middle, nullptr);
  EXPECT_EQ(&end.GetNameSource(), &base);
  EXPECT_EQ(end.GetUnit(), base.GetUnit());
  EXPECT_EQ(end.GetAbscissa(), base.GetAbscissa());
  EXPECT_EQ(end.GetValues(0), base.GetValues(0));  // no copy
  EXPECT_FALSE(end.HoldsOwnValues());

  middle.SetName(L"Middle");
  // A name of its own ends the name chain at middle; before, the walk went on to base.
  EXPECT_EQ(&end.GetNameSource(), &middle);
  EXPECT_EQ(end.GetNameSource().GetName(), L"Middle");

  // Editing one channel of a linked set makes the whole set hold its own values.
  end.EditValues(0) = {7.0};
  EXPECT_TRUE(end.HoldsOwnValues());
  EXPECT_EQ(end.GetValueVector(0), Values{7.0});
  // Detaching copies nothing from the linked set: channel 1 showed base's 3.0 through the link and
  // is now empty.
  EXPECT_TRUE(end.GetValueVector(1).empty());
  EXPECT_EQ(base.GetValueVector(0), (Values{1.0, 2.0}));
  EXPECT_EQ(end.GetUnit(), base.GetUnit());  // only the values link went
}

TEST(SignalSet, LinkCyclesEndAtTheSetItself) {
  SignalSet a(L"A", nullptr, nullptr);
  SignalSet b(L"B", nullptr, nullptr);
  a.SetUnit(Common(m7100::kUnitVolt));
  b.SetUnit(Common(m7100::kUnitHz));
  a.LinkTo(&b);
  b.LinkTo(&a);
  // The walk from a goes to b and back to a, so a answers with its own volt, not b's hertz.
  EXPECT_TRUE(a.GetUnit()->Equals(m7100::SignalUnitCommon(m7100::kUnitVolt)));
  EXPECT_EQ(&b.GetNameSource(), &b);
  EXPECT_TRUE(a.HoldsOwnValues());
  a.EditValues(0) = {1.0};
  EXPECT_EQ(a.GetValueVector(0), Values{1.0});

  // Dependents in a ring: invalidations and peak resets end.
  a.AddDependent(&b);
  b.AddDependent(&a);
  // No expectation follows these calls: the test is that they return, since an unguarded walk
  // would go from a to b and back without end.
  a.InvalidateAll();
  a.InvalidateChannel(0);
  b.ResetPeaks();
}

TEST(SignalSet, EqualUnitOrAbscissaChangesNothing) {
  SignalSet set(L"S", Ampl(), nullptr);
  set.SetUnit(std::make_shared<const m7100::SignalUnitAmpl>(m7100::kUnitMmPerS, 3, 0, 1.0, 0));
  Fill(set, 0, {4.0});
  auto figures = set.GetCharacteristics(0);
  EXPECT_EQ(figures->GetMaxAbs(), 4.0);
  set.GetOwnValueVector(0) = {8.0};  // not seen while the figures stay cached

  // An equal unit in a new object must not invalidate. The figure still being 4.0, although the
  // array now holds 8.0, shows that it did not.
  set.SetUnit(std::make_shared<const m7100::SignalUnitAmpl>(m7100::kUnitMmPerS, 3, 0, 1.0, 0));
  EXPECT_EQ(figures->GetMaxAbs(), 4.0);
  // Only the detector differs, 1 instead of 3. That counts as a change, drops the cached figure
  // and brings the 8.0 to light.
  set.SetUnit(std::make_shared<const m7100::SignalUnitAmpl>(m7100::kUnitMmPerS, 1, 0, 1.0, 0));
  EXPECT_EQ(figures->GetMaxAbs(), 8.0);
  EXPECT_EQ(set.GetUnit()->GetDetector(), 1);

  const auto first = Abscissa(0.0, 0.5, L"f");
  set.SetAbscissa(first);
  // The label takes no part in the comparison, so the first object stays in place together with
  // its own label.
  set.SetAbscissa(Abscissa(0.0, 0.5, L"other label"));
  EXPECT_EQ(set.GetAbscissa(), first);
  set.SetAbscissa(Abscissa(0.0, 0.25, L"f"));
  EXPECT_EQ(set.GetAbscissa()->step, 0.25);
}

TEST(SignalSet, SignalUnitEquality) {
  using m7100::SignalUnitAmpl;
  using m7100::SignalUnitCommon;
  using m7100::SignalUnitFrf;
  const m7100::Unit mms = m7100::kUnitMmPerS;
  const m7100::Unit n = m7100::kUnitNewton;
  // Each unequal case differs in one respect only, so a failure names the field that the
  // comparison missed.
  const struct {
    const char* what;
    std::shared_ptr<const m7100::SignalUnit> a, b;
    bool equal;
  } cases[] = {
      {"common", std::make_shared<SignalUnitCommon>(mms), std::make_shared<SignalUnitCommon>(mms), true},
      {"common units", std::make_shared<SignalUnitCommon>(mms), std::make_shared<SignalUnitCommon>(n), false},
      {"other class", std::make_shared<SignalUnitCommon>(mms), std::make_shared<SignalUnitAmpl>(mms), false},
      {"ampl", std::make_shared<SignalUnitAmpl>(mms, 1, 2, 1e-6, 4), std::make_shared<SignalUnitAmpl>(mms, 1, 2, 1e-6, 4),
       true},
      {"ampl detector", std::make_shared<SignalUnitAmpl>(mms, 1), std::make_shared<SignalUnitAmpl>(mms, 3), false},
      {"ampl mode", std::make_shared<SignalUnitAmpl>(mms, 3, 2), std::make_shared<SignalUnitAmpl>(mms, 3, 0), false},
      {"ampl scale", std::make_shared<SignalUnitAmpl>(mms, 3, 2, 1e-6), std::make_shared<SignalUnitAmpl>(mms, 3, 2, 1e-9),
       false},
      {"ampl option", std::make_shared<SignalUnitAmpl>(mms, 3, 0, 1.0, 1), std::make_shared<SignalUnitAmpl>(mms), false},
      {"frf", std::make_shared<SignalUnitFrf>(mms, n, 2), std::make_shared<SignalUnitFrf>(mms, n, 2), true},
      {"frf swapped", std::make_shared<SignalUnitFrf>(mms, n), std::make_shared<SignalUnitFrf>(n, mms), false},
      {"frf mode", std::make_shared<SignalUnitFrf>(mms, n, 2), std::make_shared<SignalUnitFrf>(mms, n, 0), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a->Equals(*c.b), c.equal) << c.what;
    // Both directions are tried because the left object's class decides how to compare; a
    // one-sided check could accept a common unit against an amplitude unit one way and refuse it
    // the other.
    EXPECT_EQ(c.b->Equals(*c.a), c.equal) << c.what;
  }
  const SignalUnitFrf frf(mms, n, 2);
  EXPECT_TRUE(frf.GetNumeratorUnit() == mms);
  EXPECT_TRUE(frf.GetReferenceUnit() == n);
  // For a response the denominator is the reference side, the second constructor argument.
  EXPECT_TRUE(frf.GetDenominatorUnit() == n);
  EXPECT_EQ(frf.GetDetector(), 0);
  EXPECT_EQ(frf.GetScale(), 1.0);
  EXPECT_TRUE(SignalUnitCommon(mms).GetNumeratorUnit().IsNone());
}

// ---- The producer protocol

TEST(SignalSetProducer, ComputesEachChannelOnceUntilInvalidated) {
  SignalSet input(L"In", Ampl(), nullptr);
  Fill(input, 0, {1.0, 2.0});
  Fill(input, 1, {5.0});
  Doubler doubler(input);
  SignalSet& out = doubler.First();

  // The first read runs the set-up and computes channel 0; the second finds both done.
  EXPECT_EQ(out.Update(0).GetValueVector(0), (Values{2.0, 4.0}));
  EXPECT_EQ(out.Update(0).GetValueVector(0), (Values{2.0, 4.0}));
  EXPECT_EQ(doubler.prepares, 1);
  EXPECT_EQ(doubler.updates, 1);
  EXPECT_EQ(out.Update(1).GetValueVector(1), Values{10.0});
  // Each channel has its own done mark, while the set-up is shared by all of them.
  EXPECT_EQ(doubler.updates, 2);

  // New values on channel 1: only channel 1 is computed again.
  Fill(input, 1, {6.0});
  out.Update(0);
  EXPECT_EQ(doubler.updates, 2);
  EXPECT_EQ(out.Update(1).GetValueVector(1), Values{12.0});
  EXPECT_EQ(doubler.updates, 3);

  input.InvalidateValues();
  out.Update(0);
  out.Update(1);
  // Both channels were forgotten, so 3 updates become 5. The set-up stays valid, since it does not
  // depend on the values.
  EXPECT_EQ(doubler.updates, 5);
  EXPECT_EQ(doubler.prepares, 1);

  // A new unit on the input asks for a new set-up too.
  input.SetUnit(Common(m7100::kUnitVolt));
  out.Update(0);
  EXPECT_EQ(doubler.prepares, 2);
  EXPECT_EQ(doubler.updates, 6);
}

TEST(SignalSetProducer, HandWrittenChannelsAreLeftAlone) {
  SignalSet input(L"In", Ampl(), nullptr);
  Fill(input, 0, {1.0});
  Doubler doubler(input);
  // Writing to an output marks the channel as done, so Update leaves the 42.0 instead of replacing
  // it with 2.0, the doubled input.
  doubler.First().EditValues(0) = {42.0};
  EXPECT_EQ(doubler.First().Update(0).GetValueVector(0), Values{42.0});
  EXPECT_EQ(doubler.updates, 0);
  EXPECT_EQ(doubler.prepares, 0);  // marking a channel also counts as prepared
}

TEST(SignalSetProducer, InvalidationStopsWhereNothingWasComputed) {
  SignalSet input(L"In", Ampl(), nullptr);
  Fill(input, 0, {1.0});
  Doubler first(input);
  Doubler second(first.First());
  EXPECT_EQ(second.First().Update(0).GetValueVector(0), Values{4.0});
  auto figures = second.First().GetCharacteristics(0);
  // Reading the figure here puts it in the cache, which the check after the planted value relies
  // on.
  EXPECT_EQ(figures->GetMaxAbs(), 4.0);

  // With the first stage's work forgotten by hand, an invalidation reaching it has
  // nothing to forget there and goes no further: the second stage keeps its result.
  first.SetPrepared(false);
  first.ClearAllDone();
  input.InvalidateAll();
  EXPECT_TRUE(second.IsPrepared());
  EXPECT_TRUE(second.IsDone(0));
  // A planted value that shows whether anything runs again: the cached figure stays 4.0, and the
  // next Update hands back -100.0 untouched.
  second.First().GetOwnValueVector(0) = {-100.0};
  EXPECT_EQ(figures->GetMaxAbs(), 4.0);

  EXPECT_EQ(second.First().Update(0).GetValueVector(0), Values{-100.0});

  // Normally it runs down the whole chain.
  second.First().InvalidateAll();
  EXPECT_EQ(second.First().Update(0).GetValueVector(0), Values{4.0});
  // The Update above left both stages done again, so this change passes through the first into the
  // second: 3 becomes 6, then 12.
  Fill(input, 0, {3.0});
  EXPECT_FALSE(second.IsDone(0));
  EXPECT_EQ(second.First().Update(0).GetValueVector(0), Values{12.0});
  EXPECT_EQ(figures->GetMaxAbs(), 12.0);
}

// A producer forgets its work for all of its outputs at once, so the invalidation must
// go on below every output, not only below the one it came through.
TEST(SignalSetProducer, InvalidationReachesBelowEveryOutputOfAProducer) {
  SignalSet input(L"In", Ampl(), nullptr);
  Fill(input, 0, {1.0});
  Doubler pair(input, true);
  // Both outputs depend on the input; the second output's reader comes second.
  Doubler belowSecond(pair.Second());
  EXPECT_EQ(belowSecond.First().Update(0).GetValueVector(0), Values{4.0});
  pair.First().Update(0);

  // The unary plus turns each lambda into a plain function pointer. Without it the three would
  // have different types, and the list could not be deduced.
  for (auto invalidate : {+[](SignalSet& s) { s.InvalidateAll(); }, +[](SignalSet& s) { s.InvalidateValues(); },
                          +[](SignalSet& s) { s.InvalidateChannel(0); }}) {
    // Changed silently, so only the call under test can spread the news. The input goes from 1 to
    // 2, 3 and 4 over the passes, and the reader expects 8, 12 and 16.
    input.GetOwnValueVector(0) = {input.GetValueVector(0)[0] + 1.0};
    invalidate(input);
    EXPECT_FALSE(belowSecond.IsDone(0));
    // This also marks the channel as done again, without which the next pass would prove nothing.
    EXPECT_EQ(belowSecond.First().Update(0).GetValueVector(0)[0], 4.0 * input.GetValueVector(0)[0]);
  }
}

TEST(SignalSetProducer, DetachKeepsTheKindAndLinkingBackInvalidates) {
  SignalSet input(L"In", Ampl(), nullptr);
  Fill(input, 0, {1.0});
  SignalSet view(input, nullptr);
  view.GetOrCreatePacket(2);  // an own packet from before
  // With null the kind comes from the set linked to so far. It applies to channel 0 and to the
  // existing packet 2, each with its own object, and no values are carried over.
  view.DetachValues(nullptr);
  EXPECT_TRUE(view.HoldsOwnValues());
  EXPECT_NE(m7100::AsCharacteristicsAmpl(view.GetCharacteristics(0).get()), nullptr);
  EXPECT_NE(m7100::AsCharacteristicsAmpl(view.GetCharacteristics(2).get()), nullptr);
  EXPECT_NE(view.GetCharacteristics(0), input.GetCharacteristics(0));
  EXPECT_TRUE(view.GetValueVector(0).empty());

  const auto common = std::make_shared<m7100::SignalCharacteristicsCommon>();
  view.DetachValues(common);  // already holds its own values: unchanged
  EXPECT_NE(view.GetCharacteristics(0), common);

  view.SetValuesLink(&input);
  EXPECT_EQ(view.GetValues(0), input.GetValues(0));
  // The set was linked again, so this time the call takes effect: channel 0 gets this very object,
  // and packet 2 changes from the amplitude kind.
  view.DetachValues(common);
  EXPECT_EQ(view.GetCharacteristics(0), common);
  EXPECT_EQ(m7100::AsCharacteristicsAmpl(view.GetCharacteristics(2).get()), nullptr);
}

TEST(SignalSetProducer, DestroyedSetsLeaveNoDanglingEntries) {
  SignalSet input(L"In", Ampl(), nullptr);
  Fill(input, 0, {1.0});
  {
    // At the end of the block the reader goes first and then the transform, both while the input
    // lives on, so each has to take itself off the lists it is on.
    Doubler shortLived(input);
    shortLived.First().Update(0);
    SignalSet reader(shortLived.First(), nullptr);
    input.AddDependent(&reader);
  }
  // Would reach freed sets if they had stayed on the lists.
  Fill(input, 0, {2.0});
  input.InvalidateAll();
  input.ResetPeaks();

  auto base = std::make_unique<SignalSet>(L"Base", nullptr, nullptr);
  SignalSet dependent(*base, nullptr);
  base.reset();  // the dependent drops its links to it before anything reads them
  // Clearing a link that has already been dropped must not touch the destroyed set.
  dependent.SetValuesLink(nullptr);
  dependent.SetUnitLink(nullptr);
  dependent.SetAbscissaLink(nullptr);
  dependent.LinkTo(nullptr);
  dependent.InvalidateAll();
}
