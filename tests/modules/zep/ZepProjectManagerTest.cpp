// The ZEP page's project keeper: names refused before the disc is touched, create and copy
// through the project files, clearing that keeps the model, and its list texts.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/TempDir.h"
#include "core/log/Ret.h"
#include "modules/zep/ZepProjectManager.h"
#include "platform/base/TextCodec.h"
#include "zep/Binder.h"
#include "zep/Project.h"

namespace {

namespace fs = std::filesystem;
using pm::test::TempDir;

void StoreOneRecord(const fs::path& folder) {
  zep::Project project;
  project.Open(folder.wstring());
  MeasurementSetup setup = project.GetMeasItem().node.measurement;
  ASSERT_TRUE(setup.definition.SetType(kMeasAps));
  project.SetMeasurementSetup(setup);
  zep::BinderAps binder(project.GetMeasItem());
  binder.GetHeader().itemId = zep::kMeasItemId;
  binder.GetHeader().valueCount = 1;
  binder.GetArray(0)[0] = 1.0;
  project.AddRecord(1, binder, nullptr, MeasPlaceSetup());
}

TEST(ZepProjectManager, CreateCopyAndClearWorkOnTheProjectFilesAndKeepTheModel) {
  TempDir dir;
  ZepProjectManager manager(dir.WFile(L"KT9zep"));
  fs::create_directories(dir.File("KT9zep"));
  EXPECT_TRUE(manager.OffersDiscExport());
  EXPECT_TRUE(manager.OffersDiscData());
  EXPECT_EQ(manager.discFolderName, L"KT9zep");

  ASSERT_EQ(manager.CreateProject(L"pump"), m7100::NoError);
  EXPECT_EQ(manager.CreateProject(L"pump"), m7100::ItemExists);
  const fs::path pump = dir.File("KT9zep/pump");
  for (const char* file : {"zep", "script", "info"}) EXPECT_TRUE(fs::exists(pump / file)) << file;
  std::ofstream(pump / "mesh") << "{}";
  EXPECT_FALSE(manager.HasContent(L"pump"));
  EXPECT_FALSE(manager.CanExportData(L"pump"));
  StoreOneRecord(pump);
  EXPECT_TRUE(manager.HasContent(L"pump"));
  EXPECT_TRUE(manager.CanExportData(L"pump"));

  ASSERT_EQ(manager.CopyProject(L"pump", L"fan"), m7100::NoError);
  const fs::path fan = dir.File("KT9zep/fan");
  for (const char* file : {"zep", "script", "info", "mesh"}) EXPECT_TRUE(fs::exists(fan / file)) << file;
  EXPECT_FALSE(fs::exists(fan / "data"));
  EXPECT_EQ(manager.CopyProject(L"pump", L"fan"), m7100::ItemExists);

  ASSERT_EQ(manager.ClearProject(L"pump"), m7100::NoError);
  EXPECT_FALSE(fs::exists(pump / "data"));
  EXPECT_TRUE(fs::exists(pump / "mesh"));
  EXPECT_FALSE(manager.HasContent(L"pump"));
}

TEST(ZepProjectManager, NamesThatLeaveTheRootAreRefusedWithoutTouchingTheDisc) {
  TempDir dir;
  ZepProjectManager manager(dir.WFile(L"KT9zep/inner"));
  fs::create_directories(dir.File("KT9zep/inner"));
  fs::create_directories(dir.File("KT9zep/victim/data"));
  for (const wchar_t* name : {L"", L".", L"..", L"../victim", L"a/b", L"a\\b"}) {
    SCOPED_TRACE(pm::WideToUtf8(name));
    EXPECT_EQ(manager.CreateProject(name), m7100::InvalidName);
    EXPECT_EQ(manager.CopyProject(name, L"x"), m7100::InvalidName);
    EXPECT_EQ(manager.CopyProject(L"x", name), m7100::InvalidName);
    EXPECT_EQ(manager.ClearProject(name), m7100::InvalidName);
    EXPECT_FALSE(manager.HasContent(name));
  }
  EXPECT_TRUE(fs::exists(dir.File("KT9zep/victim/data")));
}

}  // namespace
