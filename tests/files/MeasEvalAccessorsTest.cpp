/*
 * Checks that the getters and setters of the evaluation settings each reach their own field and no
 * other. A table pairs a getter and a setter per name, DistinctBlock fills the fields directly,
 * and kExpected holds what each getter must then return. One test reads the whole table, the other
 * writes through each setter and compares both the remaining getters and the serialized bytes.
 * Table and kExpected are matched by index alone, so a new entry has to go to the same place in
 * both.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "files/ItemBytes.h"
#include "files/MeasurementSetup.h"

using pm::test::BytesWrittenBy;

namespace {

using Settings = MeasEvalSettings;

// Values travel as double so that byte, word and floating-point fields fit into one table. The
// small integers and the halves used here are exact in a double, which makes comparing with ==
// sound.
struct Accessor {
  const char* name;
  std::function<double(const Settings&)> get;
  std::function<void(Settings&, double)> set;
};

// Every named field of the block; each entry reads and writes through the accessors only.
const std::vector<Accessor>& Accessors() {
  // Built once, on the first call. Setters of byte fields cast explicitly, so test values sent
  // through the table must stay within 0 to 255 to read back unchanged.
  static const std::vector<Accessor> table = {
      {"FrfView", [](const Settings& s) { return s.GetFrfView(); }, [](Settings& s, double v) { s.SetFrfView(v); }},
      {"OrbitView", [](const Settings& s) { return s.GetOrbitView(); }, [](Settings& s, double v) { s.SetOrbitView(v); }},
      {"ApsView", [](const Settings& s) { return s.GetApsView(); }, [](Settings& s, double v) { s.SetApsView(v); }},
      {"RecordSpectrumView", [](const Settings& s) { return s.GetRecordSpectrumView(); },
       [](Settings& s, double v) { s.SetRecordSpectrumView(v); }},
      {"ScaleMode", [](const Settings& s) { return s.GetScaleMode(); }, [](Settings& s, double v) { s.SetScaleMode(v); }},
      {"UserScale", [](const Settings& s) { return s.GetUserScale(); }, [](Settings& s, double v) { s.SetUserScale(v); }},
      {"AxisKindX", [](const Settings& s) { return s.GetAxisKindX(); }, [](Settings& s, double v) { s.SetAxisKindX(v); }},
      {"AxisKindY", [](const Settings& s) { return s.GetAxisKindY(); }, [](Settings& s, double v) { s.SetAxisKindY(v); }},
      {"DepthAxis", [](const Settings& s) { return s.GetDepthAxis(); }, [](Settings& s, double v) { s.SetDepthAxis(v); }},
      {"DbRange", [](const Settings& s) { return s.GetDbRange(); }, [](Settings& s, double v) { s.SetDbRange(v); }},
      {"OrdersTable", [](const Settings& s) { return s.GetOrdersTable(); },
       [](Settings& s, double v) { s.SetOrdersTable(static_cast<std::uint8_t>(v)); }},
      {"PrimaryCursor", [](const Settings& s) { return s.GetPrimaryCursor(); },
       [](Settings& s, double v) { s.SetPrimaryCursor(static_cast<std::uint8_t>(v)); }},
      {"SpectrumCursorMode", [](const Settings& s) { return s.GetSpectrumCursorMode(); },
       [](Settings& s, double v) { s.SetSpectrumCursorMode(v); }},
      {"TimeCursorKind", [](const Settings& s) { return s.GetTimeCursorKind(); },
       [](Settings& s, double v) { s.SetTimeCursorKind(v); }},
      {"BearingFaults", [](const Settings& s) { return s.GetBearingFaults(); },
       [](Settings& s, double v) { s.SetBearingFaults(static_cast<std::uint8_t>(v)); }},
      {"DepthOrder", [](const Settings& s) { return s.GetDepthOrder(); }, [](Settings& s, double v) { s.SetDepthOrder(v); }},
      {"Detection", [](const Settings& s) { return s.GetDetection(1); }, [](Settings& s, double v) { s.SetDetection(v); }},
      {"PeaksList", [](const Settings& s) { return s.GetPeaksList(); },
       [](Settings& s, double v) { s.SetPeaksList(static_cast<std::uint8_t>(v)); }},
      {"Statistics", [](const Settings& s) { return s.GetStatistics(); },
       [](Settings& s, double v) { s.SetStatistics(static_cast<std::uint8_t>(v)); }},
      {"SpeedMarks", [](const Settings& s) { return s.GetSpeedMarks(); },
       [](Settings& s, double v) { s.SetSpeedMarks(static_cast<std::uint8_t>(v)); }},
      {"FtfMarks", [](const Settings& s) { return s.GetFtfMarks(); },
       [](Settings& s, double v) { s.SetFtfMarks(static_cast<std::uint8_t>(v)); }},
      {"Bsf2Marks", [](const Settings& s) { return s.GetBsf2Marks(); },
       [](Settings& s, double v) { s.SetBsf2Marks(static_cast<std::uint8_t>(v)); }},
      {"BpfoMarks", [](const Settings& s) { return s.GetBpfoMarks(); },
       [](Settings& s, double v) { s.SetBpfoMarks(static_cast<std::uint8_t>(v)); }},
      {"BpfiMarks", [](const Settings& s) { return s.GetBpfiMarks(); },
       [](Settings& s, double v) { s.SetBpfiMarks(static_cast<std::uint8_t>(v)); }},
      {"SynchTable", [](const Settings& s) { return s.GetSynchTable(); },
       [](Settings& s, double v) { s.SetSynchTable(static_cast<std::uint8_t>(v)); }},
      {"LiveSpectrumView", [](const Settings& s) { return s.GetLiveSpectrumView(); },
       [](Settings& s, double v) { s.SetLiveSpectrumView(v); }},
      {"DisplayKind", [](const Settings& s) { return s.GetDisplayKind(); },
       [](Settings& s, double v) { s.SetDisplayKind(v); }},
      {"GraphLines", [](const Settings& s) { return s.GetGraphLines(); }, [](Settings& s, double v) { s.SetGraphLines(v); }},
      {"PhaseShiftView", [](const Settings& s) { return s.GetPhaseShiftView(); },
       [](Settings& s, double v) { s.SetPhaseShiftView(v); }},
      {"TimeView", [](const Settings& s) { return s.GetTimeView(); }, [](Settings& s, double v) { s.SetTimeView(v); }},
      {"OrbitKind", [](const Settings& s) { return s.GetOrbitKind(); }, [](Settings& s, double v) { s.SetOrbitKind(v); }},
      {"FftOutput", [](const Settings& s) { return s.GetFftOutput(); }, [](Settings& s, double v) { s.SetFftOutput(v); }},
      {"XMinMode", [](const Settings& s) { return s.GetXMinMode(); }, [](Settings& s, double v) { s.SetXMinMode(v); }},
      {"XMaxMode", [](const Settings& s) { return s.GetXMaxMode(); }, [](Settings& s, double v) { s.SetXMaxMode(v); }},
      {"XMin", [](const Settings& s) { return s.GetXMin(); }, [](Settings& s, double v) { s.SetXMin(v); }},
      {"XMax", [](const Settings& s) { return s.GetXMax(); }, [](Settings& s, double v) { s.SetXMax(v); }},
      {"FrfFormat", [](const Settings& s) { return s.GetFrfFormat(); }, [](Settings& s, double v) { s.SetFrfFormat(v); }},
      {"ThreeWayGraphLines", [](const Settings& s) { return s.GetThreeWayGraphLines(); },
       [](Settings& s, double v) { s.SetThreeWayGraphLines(v); }},
      {"TimeAxisUnit", [](const Settings& s) { return s.GetTimeAxisUnit(); },
       [](Settings& s, double v) { s.SetTimeAxisUnit(v); }},
  };
  return table;
}

// The block filled field by field with distinct values, in the stored order; the values the
// accessors must read, in the table's order.
Settings DistinctBlock() {
  // The fields are assigned directly rather than through setters, so a getter and setter that
  // share the same wrong field cannot hide each other's mistake.
  Settings s;
  for (int i = 0; i < 5; ++i) s.words1to5[i] = 10 + i;          // FrfView .. ScaleMode
  s.doubles1and2[0] = 15.5;                                     // UserScale
  // The getter checks cannot see this value; a setter that overwrote it would show up only in the
  // byte comparison.
  s.doubles1and2[1] = 99.25;                                    // no accessor of its own
  s.words6and7[0] = 16;
  s.words6and7[1] = 17;
  s.word8 = 18;
  s.double3 = 19.5;
  s.bytes3and4[0] = 20;
  s.bytes3and4[1] = 21;
  s.viewMode = 22;
  s.secondViewMode = 23;
  s.byte5 = 24;
  s.word9 = 25;
  // Leaves the running count, where 26 would be next. GetDetection reads this field and treats 0
  // as no setting of its own, so a nonzero mode is needed here.
  s.amplitudeMode = 2;
  s.bytes6and7[0] = 27;
  s.bytes6and7[1] = 28;
  // Gives 29 to 34, read back in order from SpeedMarks to SynchTable.
  for (int i = 0; i < 6; ++i) s.viewFlags[i] = static_cast<std::uint8_t>(29 + i);
  // Gives 35 to 40, read back in order from LiveSpectrumView to OrbitKind.
  for (int i = 0; i < 6; ++i) s.words10to15[i] = 35 + i;
  // Read back through GetFftOutput, despite the different field name.
  s.viewState = 41;
  // Gives 60 to 70. These bytes are reached by index through GetOrderUse and so have no entries in
  // the table.
  for (int i = 0; i < 11; ++i) s.bytes8to18[i] = static_cast<std::uint8_t>(60 + i);
  s.words16and17[0] = 42;
  s.words16and17[1] = 43;
  s.doubles5and6[0] = 44.5;
  s.doubles5and6[1] = 45.5;
  s.words18to20[0] = 46;
  s.words18to20[1] = 47;
  s.words18to20[2] = 48;
  // The unit and the list below are not plain numbers, so they are checked through their own
  // accessors outside the table.
  s.displayUnit = m7100::Unit(5, 5);
  s.list = {7, 8, 9};
  return s;
}

// Entry i belongs to Accessors()[i]. The 2 between 25 and 27 is the detection, the one value
// outside the rising sequence.
const double kExpected[] = {10, 11, 12, 13, 14, 15.5, 16, 17, 18, 19.5, 20, 21, 22, 23, 24, 25, 2, 27, 28, 29,
                            30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44.5, 45.5, 46, 47, 48};

// The serialized form also covers fields that no getter returns, which makes it the strictest
// comparison available here.
std::string Bytes(const Settings& s) {
  return BytesWrittenBy([&](m7100::Stream& stream) { return s.Write(stream); });
}

TEST(MeasEvalAccessors, EachFieldReadsBack) {
  const Settings block = DistinctBlock();
  // Asserted before the loop, because a table longer than kExpected would make the loop read past
  // the end of the array.
  ASSERT_EQ(Accessors().size(), std::size(kExpected));
  for (size_t i = 0; i < Accessors().size(); ++i) EXPECT_EQ(Accessors()[i].get(block), kExpected[i]) << Accessors()[i].name;
  for (int k = 0; k < 11; ++k) EXPECT_EQ(block.GetOrderUse(k), 60 + k) << k;
  EXPECT_EQ(block.GetGraphUnit(), m7100::Unit(5, 5));
  EXPECT_EQ(block.GetTablePositions(), (std::vector<std::uint32_t>{7, 8, 9}));
  // Without a detection of its own the block reads the default.
  Settings noDetection = block;
  // With the stored mode at 0, the getter hands back its argument, here 1.
  noDetection.amplitudeMode = 0;
  EXPECT_EQ(noDetection.GetDetection(1), 1u);
}

TEST(MeasEvalAccessors, EachSetterChangesOnlyItsField) {
  const Settings block = DistinctBlock();
  const std::string original = Bytes(block);
  for (size_t i = 0; i < Accessors().size(); ++i) {
    const Accessor& a = Accessors()[i];
    Settings changed = block;
    // 200 fits in a byte and differs from every expected value, so each write is a real change.
    // Detection gets 1 instead, which differs from its stored 2. Building a std::string makes the
    // comparison look at the characters rather than at the pointers.
    const double newValue = a.name == std::string("Detection") ? 1 : 200;
    a.set(changed, newValue);
    EXPECT_EQ(a.get(changed), newValue) << a.name;
    EXPECT_NE(Bytes(changed), original) << a.name << " changes the stored block";
    // Reads every other entry after the write, which exposes two names that share one field and
    // gives both names in the message.
    for (size_t j = 0; j < Accessors().size(); ++j) {
      if (j != i) {
        EXPECT_EQ(Accessors()[j].get(changed), kExpected[j]) << a.name << " changed " << Accessors()[j].name;
      }
    }
    // Once the old value is back, the bytes must match again. A difference means that the setter
    // also changed something that no getter in the table shows.
    a.set(changed, kExpected[i]);
    EXPECT_EQ(Bytes(changed), original) << a.name << " touched another byte";
  }
  Settings changed = block;
  // Index 4 held 64; its neighbours must keep 63 and 65, which would fail if the index were off by
  // one.
  changed.SetOrderUse(4, 0);
  EXPECT_EQ(changed.GetOrderUse(3), 63);
  EXPECT_EQ(changed.GetOrderUse(5), 65);
  // Restored first, so that the difference expected after the next setter can only come from the
  // unit.
  changed.SetOrderUse(4, 64);
  changed.SetGraphUnit(m7100::Unit(6, m7100::kNoPrefix));
  EXPECT_NE(Bytes(changed), original);
  // The unit goes back before the list changes, so that the next difference is due to the list
  // alone.
  changed.SetGraphUnit(m7100::Unit(5, 5));
  changed.SetTablePositions({1});
  EXPECT_NE(Bytes(changed), original);
  // With order use, unit and list all restored, the block must again be byte for byte the
  // original.
  changed.SetTablePositions({7, 8, 9});
  EXPECT_EQ(Bytes(changed), original);
}

}  // namespace
