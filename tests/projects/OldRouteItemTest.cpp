/*
 * Checks the conversion of old 1024-byte route items and 131-byte record headers into the current
 * structures. The items come from the OldRouteFixture.h builders, and each test then sets further
 * fields at offsets relative to kNode. ConvertOldItem handles a whole item, while
 * ConvertOldMeasDef gets a pointer to the node part only. Values differ from field to field where
 * possible, so a wrong offset shows up as a wrong value.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "OldRouteFixture.h"
#include "projects/OldRouteItem.h"

namespace {

using pm::test::kNode;
using pm::test::OldBytes;
using pm::test::OldItem;
using pm::test::OldMeasurement;

TEST(OldRouteItem, DetectionAndWindowMaps) {
  // Pairs of old code and new code. Old 2, 3, 5 and 6 have a counterpart; the others listed, the
  // out-of-range 99 included, fall back to 0.
  const std::uint32_t detections[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 0}, {5, 3}, {6, 4}, {7, 0}, {99, 0}};
  for (const auto& d : detections) EXPECT_EQ(MapOldDetection(d[0]), d[1]) << d[0];

  struct Case {
    std::uint32_t code, kind;
    float shift, length;
  };
  // Codes 2 and 3 give a length of 0 where the others give 100. Codes 4 and 7 are treated like
  // code 0, so an unknown window is no error.
  const Case windows[] = {{0, 0, 0, 100}, {1, 1, 0, 100}, {2, 2, 0, 0}, {3, 3, 0, 0}, {4, 0, 0, 100}, {7, 0, 0, 100}};
  for (const Case& c : windows) {
    const m7100::WindowSetting w = MapOldWindow(c.code);
    EXPECT_EQ(w.kind, c.kind) << c.code;
    EXPECT_EQ(w.shift, c.shift) << c.code;
    EXPECT_EQ(w.length, c.length) << c.code;
  }
}

TEST(OldRouteItem, IdentityAndNameOfEveryNodeType) {
  // The name field runs from 4 to 53, so 50 characters fill it and the parent id follows directly.
  // The converter must stop at the field's end and keep 49 characters to leave room for the
  // terminator.
  OldBytes machine = OldItem(7, 1, 1, std::string(50, 'M'));  // no terminator in the field
  ProjectItem item;
  ASSERT_TRUE(ConvertOldItem(machine.data(), item));
  EXPECT_EQ(item.id, 7u);
  EXPECT_EQ(item.parentId, 1u);
  EXPECT_EQ(item.node.nodeType, kNodeMachine);
  EXPECT_EQ(std::string(item.name), std::string(49, 'M'));
  EXPECT_EQ(item.reserved1, 11);
  EXPECT_EQ(item.onlineId, 22u);
  EXPECT_EQ(item.reserved2, 33);

  OldBytes unknown = OldItem(8, 1, 4, "odd");
  EXPECT_FALSE(ConvertOldItem(unknown.data(), item)) << "unknown node types fail";
}

TEST(OldRouteItem, MeasuringPlaceFromTheOffsetTable) {
  OldBytes place = OldItem(3, 2, 2, "Bearing");
  const std::size_t p = kNode;
  for (int i = 0; i < 4; ++i) {
    // AC block i starts at p + 21 * i, but its position comes from a separate float array at p +
    // 142, which ends at p + 158 where the DC blocks begin.
    place.U32(p + 21 * i, 100 + i).U8(p + 21 * i + 4, i % 2).F32(p + 21 * i + 5, 10.0f * (i + 1))
        .U32(p + 21 * i + 9, 2 + i).U32(p + 21 * i + 13, 3).F32(p + 142 + 4 * i, 45.0f * i);
    // DC blocks are 48 bytes apart: unit id and prefix first, sensitivity at 12, offset at 16, the
    // unit's name at 20 and the position at 40.
    place.U32(p + 158 + 48 * i, 12).U32(p + 158 + 48 * i + 4, 4).F32(p + 158 + 48 * i + 12, 2.5f + i)
        .F32(p + 158 + 48 * i + 16, -1.0f * i).F32(p + 158 + 48 * i + 40, 90.0f + i);
  }
  place.Text(p + 158 + 20, std::string(20, 'u'));  // a user name filling its field
  // The tacho level is stored as a double and ends up as a float; 2.75 is exact in both. The
  // pretrigger is a signed value in a 32-bit word, so -256 must keep its sign.
  place.F64(p + 84, 2.75).U32(p + 92, 2).U32(p + 96, 1).U32(p + 100, static_cast<std::uint32_t>(-256))
      .F32(p + 104, 0.5f).U8(p + 108, 3).U32(p + 109, 1).F32(p + 113, 12.5f).F32(p + 117, 30.0f);
  ProjectItem item;
  ASSERT_TRUE(ConvertOldItem(place.data(), item));
  ASSERT_EQ(item.node.nodeType, kNodeMeasPlace);
  const MeasPlaceSetup& s = item.node.measPlace;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s.ac[i].leadingWord, 100u + i);
    EXPECT_EQ(s.ac[i].icp, i % 2);
    EXPECT_EQ(s.ac[i].sensitivity, 10.0f * (i + 1));
    EXPECT_TRUE(s.ac[i].unit.Is(2 + i, 3));
    EXPECT_EQ(s.ac[i].position, 45.0f * i);
    EXPECT_EQ(s.dc[i].sensitivity, 2.5f + i);
    EXPECT_EQ(s.dc[i].offset, -1.0f * i);
    EXPECT_EQ(s.dc[i].position, 90.0f + i);
    EXPECT_EQ(s.dc[i].unit.id, 12u);
    EXPECT_EQ(s.dc[i].unit.prefix, 4u);
  }
  EXPECT_EQ(std::string(s.dc[0].unit.name), std::string(19, 'u'));
  EXPECT_EQ(s.dc[0].unit.codePage, 0u);
  EXPECT_EQ(s.tacho.triggerLevel, 2.75f);
  EXPECT_EQ(s.options.triggerMode, 2u);
  EXPECT_EQ(s.options.trigger, 1u);
  EXPECT_EQ(s.options.preTrigger, -256);
  EXPECT_EQ(s.options.thresholdLevel, 0.5f);
  EXPECT_EQ(s.options.thresholdChannel, 3);
  EXPECT_EQ(s.options.runUpMode, 1u);
  EXPECT_EQ(s.options.runUpSpeed, 12.5f);
  EXPECT_EQ(s.options.runUpTime, 30.0f);
  EXPECT_EQ(s.bearings[0], MeasPlaceSetup().bearings[0]) << "what the old layout lacks stays default";
}

// OldMeasurement writes the part shared by the types, such as averages, unit and source. From
// kNode + 27 on the layout depends on the type: the channel byte is at 35 for a spectrum, at 27
// for an FRF and at 43 for an envelope spectrum.
TEST(OldRouteItem, MeasurementDefinitionsByType) {
  {
    OldBytes spectrum = OldMeasurement(4, 3, 4, "Spectrum", 5, 5);
    spectrum.F32(kNode + 27, 2.0f).F32(kNode + 31, 800.0f).U8(kNode + 35, 1).U32(kNode + 36, 400)
        .U8(kNode + 48, 50).U32(kNode + 49, 2).Text(kNode + 159, "my unit");
    ProjectItem item;
    ASSERT_TRUE(ConvertOldItem(spectrum.data(), item));
    const MeasurementSetup& m = item.node.measurement;
    EXPECT_EQ(m.valid, 1);
    EXPECT_EQ(m.stateFlags, 1);
    ASSERT_EQ(m.definition.type, kMeasSpectrum);
    const SpectrumSettings& s = m.definition.settings.spectrum;
    EXPECT_EQ(s.lowFrequency, 2.0f);
    EXPECT_EQ(s.highFrequency, 800.0f);
    EXPECT_EQ(s.channel, 1);
    EXPECT_EQ(s.lines, 400);
    EXPECT_EQ(s.overlap, 50);
    EXPECT_EQ(s.window.kind, m7100::WindowSetting::kTransient);
    EXPECT_EQ(s.window.length, 0.0f);
    EXPECT_EQ(s.averages, 4u);
    EXPECT_TRUE(s.unit.Is(5, 5));
    EXPECT_EQ(std::string(s.unit.name), "my unit");
    EXPECT_EQ(s.zoomCenter, SpectrumSettings().zoomCenter) << "fields not in the old record keep the defaults";
  }
  {
    OldBytes frf = OldMeasurement(5, 3, 11, "FRF", 7, 2);
    // Two channel bytes and two window words, at 42 and 46. Codes 1 and 3 differ, so swapped
    // windows would be noticed.
    frf.U8(kNode + 27, 2).U8(kNode + 28, 3).F32(kNode + 29, 500.0f).U32(kNode + 33, 200).U8(kNode + 37, 25)
        .U32(kNode + 38, 1).U32(kNode + 42, 1).U32(kNode + 46, 3);
    MeasDef def;
    ASSERT_TRUE(ConvertOldMeasDef(frf.data() + kNode, def));
    const FrfSettings& s = def.settings.frf;
    EXPECT_EQ(s.channel, 2);
    EXPECT_EQ(s.secondChannel, 3);
    EXPECT_EQ(s.highFrequency, 500.0f);
    EXPECT_EQ(s.lines, 200);
    EXPECT_EQ(s.overlap, 25);
    EXPECT_EQ(s.estimator, 1u);
    EXPECT_EQ(s.window.kind, m7100::WindowSetting::kRectangular);
    EXPECT_EQ(s.secondWindow.kind, m7100::WindowSetting::kExponential);
    EXPECT_EQ(s.averages, 4u);
  }
  {
    OldBytes env = OldMeasurement(6, 3, 13, "Env", 2, 4);
    env.F32(kNode + 27, 1000.0f).F32(kNode + 31, 20000.0f).F32(kNode + 35, 5.0f).F32(kNode + 39, 400.0f)
        .U8(kNode + 43, 2).U32(kNode + 44, 800).U32(kNode + 57, 1);
    MeasDef def;
    ASSERT_TRUE(ConvertOldMeasDef(env.data() + kNode, def));
    const EnvSpectrumSettings& s = def.settings.envSpectrum;
    EXPECT_EQ(s.envelopeLowFrequency, 1000.0f);
    EXPECT_EQ(s.envelopeHighFrequency, 20000.0f);
    EXPECT_EQ(s.lowFrequency, 5.0f);
    EXPECT_EQ(s.highFrequency, 400.0f);
    EXPECT_EQ(s.channel, 2);
    EXPECT_EQ(s.lines, 800);
    EXPECT_EQ(s.window.kind, m7100::WindowSetting::kRectangular);
  }
  {
    OldBytes stat = OldMeasurement(7, 3, 1, "Stat");
    // The detection word at kNode + 15 goes through the map tested above, so old 3 must arrive as
    // 2.
    stat.U32(kNode + 15, 3).F32(kNode + 27, 5.0f).F32(kNode + 31, 2000.0f).U8(kNode + 35, 1).U32(kNode + 36, 8192);
    MeasDef def;
    ASSERT_TRUE(ConvertOldMeasDef(stat.data() + kNode, def));
    EXPECT_EQ(def.settings.stat.detection, 2u) << "old 3 is True P-P";
    EXPECT_EQ(def.settings.stat.highFrequency, 2000.0f);
    EXPECT_EQ(def.settings.stat.sampleCount, 8192);
  }
}

TEST(OldRouteItem, UnconvertibleTypesAndSourceWords) {
  struct Case {
    std::uint32_t type, source;
    bool converted;
    std::uint32_t expectedSource;
  };
  // The source word is carried over even when the type cannot be converted. Of the sources tried,
  // 16 alone is replaced by 0; its neighbour 15, 1000 and 0xFFFFFFFF stay.
  const Case cases[] = {
      {8, 1000, false, 1000}, {5, 15, false, 15}, {17, 0, false, 0}, {0, 0, false, 0},
      {4, 1000, true, 1000},  {4, 15, true, 15},  {4, 16, true, 0},  {4, 0xFFFFFFFFu, true, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "type " << c.type << " source " << c.source);
    OldBytes item = OldMeasurement(9, 3, c.type, "x", 5, 5, c.source);
    MeasDef def;
    EXPECT_EQ(ConvertOldMeasDef(item.data() + kNode, def), c.converted);
    EXPECT_EQ(def.source, c.expectedSource);
    if (!c.converted) {
      EXPECT_EQ(def.type, MeasDef::Default().type) << "the default definition";
    }
    ProjectItem converted;
    // A refused measurement still leaves the item marked as a measurement node, so callers must
    // look at the result and not at the node type.
    EXPECT_EQ(ConvertOldItem(item.data(), converted), c.converted);
    EXPECT_EQ(converted.node.nodeType, kNodeMeasurement);
  }
}

TEST(OldRouteItem, RecordHeaderCopy) {
  OldBytes old(131);
  // Each byte holds its index plus one, so none is zero and a byte copied from the wrong place
  // gives itself away.
  for (int i = 0; i < 131; ++i) old.U8(i, static_cast<std::uint8_t>(i + 1));
  // The average count gets 200, a value above the 131 that the pattern reaches, so it can be
  // recognised wherever it is copied.
  old.U8(24, 200);
  const MeasHeader header = CopyOldRecordHeader(old.data());
  MeasHeader::Bytes bytes{};
  header.ToBytes(bytes);
  for (int i = 0; i < 131; ++i) {
    SCOPED_TRACE(i);
    std::uint8_t expected = 0;
    // Three ranges keep their place: 0 to 23, 41 to 52 and 61 to 64. For example, byte 41 must be
    // 42, while byte 40 must be 0.
    if (i <= 23 || (i >= 41 && i <= 52) || (i >= 61 && i <= 64)) expected = static_cast<std::uint8_t>(i + 1);
    // The average byte appears twice in the result, at its old place and at 87.
    if (i == 24 || i == 87) expected = 200;
    EXPECT_EQ(bytes[i], expected);
  }
  EXPECT_EQ(header.averages, 200u);
  EXPECT_EQ(header.linear, 0) << "the old header's bytes only; the rest is zero";
}

}  // namespace
