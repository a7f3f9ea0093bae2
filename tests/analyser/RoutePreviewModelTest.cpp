#include "analyser/RoutePreviewModel.h"

#include <gtest/gtest.h>

#include <vector>

#include "AnalyserFixture.h"
#include "core/values/ValueFunctions.h"
#include "files/Reference.h"
#include "files/ReferenceStore.h"
#include "projects/ProjectAnalyser.h"

namespace {

using pm::test::Item;
using pm::test::Measurement;

ProjectItem WithStoredValue(ProjectItem item, double value, std::uint32_t status) {
  ItemValue& stored = item.node.measurement.currentValue;
  stored.flags = ItemValue::kValidFlags;
  stored.value = value;
  stored.status = status;
  return item;
}

// Root 1 > machine 2 > place 3 (RMS 4 with a stored value, spectrum 5, DC 6, envelope 7)
// and place 8 (RMS 9).
std::vector<ProjectItem> RouteTree() {
  return {Item(1, 0, kNodeRoot, "Top"),
          Item(2, 1, kNodeMachine, "Pump"),
          Item(3, 2, kNodeMeasPlace, "P01"),
          WithStoredValue(Measurement(4, 3, "Rms", kMeasStat), 2.5, 0),
          Measurement(5, 3, "Spec", kMeasSpectrum),
          Measurement(6, 3, "Dc", kMeasDc),
          Measurement(7, 3, "Env", kMeasEnvStat),
          Item(8, 2, kNodeMeasPlace, "P02"),
          Measurement(9, 8, "Rms", kMeasStat)};
}

std::vector<std::uint32_t> IdsOf(const std::vector<RoutePreviewModel::Entry>& entries) {
  std::vector<std::uint32_t> ids;
  for (const auto& entry : entries) ids.push_back(entry.id);
  return ids;
}

class RoutePreviewModelTest : public pm::test::AnalyserFolder {
 protected:
  void SetUp() override {
    SaveTree(L"Route", RouteTree());
    WriteReference(4, 2.0);
    ASSERT_EQ(project_.Open(Folder(), L"Route", true), m7100::NoError);
  }

  void WriteReference(std::uint32_t id, double value) {
    ReferenceStore store;
    ASSERT_TRUE(store.Create((ProjectPath(L"Route") + L"/references").c_str()));
    MeasDef def;
    ASSERT_TRUE(def.SetType(kMeasStat));
    m7100::Stream* block = store.BeginBlock(id);
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(WriteReferenceValue(*block, value, pm::test::Time(1), 0.0, &def));
    ASSERT_TRUE(store.WriteIndex());
  }

  m7100::ProjectAnalyser project_;
};

TEST_F(RoutePreviewModelTest, ListsTheStaticValueMeasurementsOfTheChosenItem) {
  RoutePreviewModel model(&project_);
  struct Case {
    std::uint32_t id;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      {3, {4, 6, 7}},     // a place: its static values, not the spectrum
      {2, {4, 6, 7, 9}},  // a machine: every place below it
      {1, {4, 6, 7, 9}},  // the root
      {4, {4}},           // a measurement: only its own block
      {5, {}},            // a spectrum is no static value
      {99, {}},           // no such item
  };
  for (const Case& c : cases) EXPECT_EQ(IdsOf(model.ListEntries(c.id)), c.expected) << c.id;
  EXPECT_FALSE(model.GetEntry(3).valid);  // a place has no entry of its own
  EXPECT_FALSE(model.GetEntry(5).valid);
}

TEST_F(RoutePreviewModelTest, AnEntryCarriesNameStoredValueUnitAndReference) {
  RoutePreviewModel model(&project_);
  const RoutePreviewModel::Entry rms = model.GetEntry(4);
  ASSERT_TRUE(rms.valid);
  EXPECT_EQ(rms.id, 4u);
  EXPECT_EQ(rms.name, "Rms");
  EXPECT_EQ(rms.kind, static_cast<int>(kMeasStat));
  EXPECT_TRUE(rms.stored.HasValidFlags());
  EXPECT_DOUBLE_EQ(rms.stored.value, 2.5);
  EXPECT_DOUBLE_EQ(rms.reference, 2.0);
  MeasDef def;
  ASSERT_TRUE(def.SetType(kMeasStat));
  m7100::Unit unit{};
  ASSERT_TRUE(def.CopyUnitTo(unit));
  EXPECT_EQ(rms.unit, unit);

  const RoutePreviewModel::Entry dc = model.GetEntry(6);
  ASSERT_TRUE(dc.valid);
  EXPECT_FALSE(dc.stored.HasValidFlags());
  EXPECT_FALSE(m7100::IsDefined(dc.reference));  // no reference stored
}

TEST_F(RoutePreviewModelTest, ReadsEachItemOnceAndAnswersLaterLookupsFromTheCache) {
  RoutePreviewModel model(&project_);
  ASSERT_DOUBLE_EQ(model.GetEntry(4).stored.value, 2.5);
  ASSERT_FALSE(model.GetEntry(5).valid);
  // What changes in the project afterwards is not read again for this model: neither a
  // value nor a spectrum that became a static value.
  project_.FindItem(4)->node.measurement.currentValue.value = 9.0;
  ASSERT_TRUE(project_.FindItem(5)->node.measurement.definition.SetType(kMeasStat));
  EXPECT_DOUBLE_EQ(model.GetEntry(4).stored.value, 2.5);
  EXPECT_FALSE(model.GetEntry(5).valid);
  EXPECT_EQ(IdsOf(model.ListEntries(3)), (std::vector<std::uint32_t>{4, 6, 7}));
  // A new model reads the project as it is now.
  RoutePreviewModel fresh(&project_);
  EXPECT_DOUBLE_EQ(fresh.GetEntry(4).stored.value, 9.0);
  EXPECT_TRUE(fresh.GetEntry(5).valid);
}

}  // namespace
