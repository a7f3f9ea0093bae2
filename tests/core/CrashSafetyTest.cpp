// The safe operations of the file layer, each killed with SIGKILL before every one of its
// file calls in turn (and, inside a copy, between making the target and filling it): the
// next start finds the old or the new state, never a part of either, and the next
// operation works.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/KillAtEachCall.h"
#include "common/TempDir.h"
#include "core/FileTreeFixture.h"
#include "core/fs/FileOps.h"
#include "core/fs/SafeSave.h"
#include "platform/base/FileFind.h"
#include "platform/base/TextCodec.h"

namespace {

using pm::test::KillAtEachCall;
using pm::test::KillRun;
using pm::test::MakeTree;
using pm::test::ReadFileBytes;
using pm::test::ReadTree;
using pm::test::TempDir;
using pm::test::Tree;

std::wstring W(const std::string& s) { return pm::Utf8ToWide(s); }

// Versions of different lengths, so that a part of one is never another.
const std::string kOlder = "version N-1";
const std::string kOld = "version N: the content as it was";
const std::string kNew = "version N+1: the content as it is saved now, longer";
const std::string kNext = "version N+2";

std::string Where(const KillRun& run) {
  return run.killedAt == 0 ? std::string("completed run") : "killed before call " + std::to_string(run.killedAt);
}

std::string Dump(const Tree& tree) {
  std::string text;
  for (const auto& [path, content] : tree) text += "  " + path + " = \"" + content + "\"\n";
  return text;
}

// Takes whatever bytes it is given, as a loader does that cannot tell a cut document
// from a whole one: only the way of saving can then keep a part from being loaded.
struct AnyBytes {
  std::string loaded;
  SafeLoader Get() {
    return [this](const std::wstring& path) {
      loaded = ReadFileBytes(pm::WideToUtf8(path));
      return true;
    };
  }
};

// The next start loads the document, then saves a new version over it.
void ExpectOldOrNewAndTheNextSaveWorks(const KillRun& run, const std::string& completed) {
  const std::wstring doc = W(run.root + "/doc");
  AnyBytes start;
  EXPECT_TRUE(SafeLoadSucceeded(SafeLoadFile(doc, start.Get()))) << Where(run);
  EXPECT_TRUE(start.loaded == kOld || start.loaded == kNew) << Where(run) << ": \"" << start.loaded << "\"";
  if (run.killedAt == 0) {
    EXPECT_EQ(start.loaded, completed);
  }
  ASSERT_TRUE(SafeSaveFile(doc, kNext)) << Where(run);
  AnyBytes next;
  EXPECT_EQ(SafeLoadFile(doc, next.Get()), SafeLoadResult::Loaded) << Where(run);
  EXPECT_EQ(next.loaded, kNext) << Where(run);
  // What the start took is the backup now: never a part of a document.
  EXPECT_EQ(ReadFileBytes(run.root + "/doc.backup"), start.loaded) << Where(run);
}

TEST(CrashSafety, DocumentSave) {
  TempDir dir(TempDir::Place::Memory);
  const unsigned kills = KillAtEachCall(
      dir.path(), [](const std::string& root) { MakeTree(root, {{"doc", kOld}, {"doc.backup", kOlder}}); },
      [](const std::string& root) { return SafeSaveFile(W(root + "/doc"), kNew); },
      [](const KillRun& run) { ExpectOldOrNewAndTheNextSaveWorks(run, kNew); });
  EXPECT_GE(kills, 5u);
}

// A save killed between its two renames leaves the old version as the backup alone; the
// next start puts it back under the name, and may itself be killed at any instant.
TEST(CrashSafety, StartUpRepairOfADocument) {
  TempDir dir(TempDir::Place::Memory);
  const unsigned kills = KillAtEachCall(
      dir.path(), [](const std::string& root) { MakeTree(root, {{"doc.backup", kOld}, {"doc.tmp", kNew}}); },
      [](const std::string& root) {
        AnyBytes loader;
        return SafeLoadFile(W(root + "/doc"), loader.Get()) == SafeLoadResult::LoadedFromBackup &&
               loader.loaded == kOld;
      },
      [](const KillRun& run) { ExpectOldOrNewAndTheNextSaveWorks(run, kOld); });
  EXPECT_GE(kills, 4u);
}

struct CopyCase {
  const char* name;
  Tree before;             // beside "src"
  const char* oldContent;  // of "dst" before the copy; null: none
  Tree users = {};         // of "before", what is the user's and stays
};

// What the next CopyFileSafe finds, after RecoverSafeCopy (which it runs first) has
// repaired what a killed one left.
void ExpectOldOrNewCopy(const KillRun& run, const CopyCase& c) {
  const std::wstring dst = W(run.root + "/dst");
  RecoverSafeCopy(dst);
  const Tree after = ReadTree(run.root);
  Tree withNew = c.users, withOld = c.users;
  withNew.insert({{"src", kNew}, {"dst", kNew}});
  withOld.insert({"src", kNew});
  if (c.oldContent) withOld["dst"] = c.oldContent;
  if (run.killedAt == 0) {
    EXPECT_EQ(after, withNew) << c.name << ", " << Where(run) << "\n" << Dump(after);
  } else {
    EXPECT_TRUE(after == withOld || after == withNew) << c.name << ", " << Where(run) << "\n" << Dump(after);
  }
  MakeTree(run.root, {{"src", kNext}});
  EXPECT_EQ(CopyFileSafe(W(run.root + "/src"), dst), m7100::NoError) << c.name << ", " << Where(run);
  Tree next = c.users;
  next.insert({{"src", kNext}, {"dst", kNext}});
  EXPECT_EQ(ReadTree(run.root), next) << c.name << ", " << Where(run);
}

TEST(CrashSafety, CopyFileSafe) {
  const CopyCase cases[] = {
      {"target present", {{"dst", kOld}}, kOld.c_str()},
      // The copy never sets its target aside: a ".bck" beside it is the user's.
      {"target missing, a user's bck and a part of a killed copy beside it", {{"dst.bck", kOld}, {"dst.tmp", "vers"}},
       nullptr, {{"dst.bck", kOld}}},
      {"target missing", {}, nullptr},
  };
  for (const CopyCase& c : cases) {
    TempDir dir(TempDir::Place::Memory);
    const unsigned kills = KillAtEachCall(
        dir.path(),
        [&](const std::string& root) {
          MakeTree(root, c.before);
          MakeTree(root, {{"src", kNew}});
        },
        [](const std::string& root) { return CopyFileSafe(W(root + "/src"), W(root + "/dst")) == m7100::NoError; },
        [&](const KillRun& run) { ExpectOldOrNewCopy(run, c); });
    EXPECT_GE(kills, 4u) << c.name;
  }
}

using Listing = std::vector<WIN32_FIND_DATAW>;

std::set<std::wstring> Names(const Listing& listing) {
  std::set<std::wstring> names;
  for (const auto& entry : listing) names.insert(entry.cFileName);
  return names;
}

const Tree kSource{{"a", "1"}, {"s/", ""}, {"s/b", "22"}, {"s/e/", ""}, {"z", "333"}};
const Tree kKept{{"keep/", ""}, {"keep/k", "k"}};

// A folder copy as the copy jobs make one: the marked target filled, the marker last.
m7100::Ret CopyFolder(const std::string& root) {
  const std::wstring target = W(root + "/out/copy");
  m7100::Ret r = PrepareTargetDir(target);
  if (r == m7100::NoError) r = CopyDir(W(root + "/src"), target);
  if (r == m7100::NoError) r = DeleteErrorMarker(target);
  return r;
}

Tree Under(const std::string& prefix, const Tree& tree) {
  Tree out;
  for (const auto& [path, content] : tree) out[prefix + path] = content;
  return out;
}

// The next start lists the folder for repair: the copy is complete and listed, or gone
// without a trace; a new copy then works.
void ExpectNoCopyOrACompleteOne(const KillRun& run) {
  const std::string out = run.root + "/out";
  Listing listing;
  if (pm::test::PathThere(out)) {
    EXPECT_EQ(ListFolderRepair(listing, W(out), L"*"), m7100::NoError) << Where(run);
  }
  const Tree after = ReadTree(run.root);
  Tree keptOnly = Under("src/", kSource);
  keptOnly["src/"] = "";
  for (const auto& entry : Under("out/", kKept)) keptOnly.insert(entry);
  keptOnly["out/"] = "";
  Tree withCopy = keptOnly;
  for (const auto& entry : Under("out/copy/", kSource)) withCopy.insert(entry);
  withCopy["out/copy/"] = "";
  const bool complete = after == withCopy;
  EXPECT_TRUE(complete || after == keptOnly) << Where(run) << "\n" << Dump(after);
  EXPECT_EQ(Names(listing).count(L"copy") == 1, complete) << Where(run);
  if (run.killedAt == 0) {
    EXPECT_TRUE(complete) << Dump(after);
  }
  EXPECT_EQ(CopyFolder(run.root), m7100::NoError) << Where(run);
  EXPECT_EQ(ReadTree(run.root), withCopy) << Where(run);
}

TEST(CrashSafety, FolderCopy) {
  TempDir dir(TempDir::Place::Memory);
  const unsigned kills = KillAtEachCall(
      dir.path(),
      [](const std::string& root) {
        MakeTree(root + "/src", kSource);
        MakeTree(root + "/out", kKept);
      },
      [](const std::string& root) { return CopyFolder(root) == m7100::NoError; }, ExpectNoCopyOrACompleteOne);
  EXPECT_GE(kills, 10u);
}

// A copy that a crash left with its marker is removed by the next repair listing, which
// may itself be killed at any instant: no later listing shows the copy.
TEST(CrashSafety, RepairOfABrokenFolderCopy) {
  TempDir dir(TempDir::Place::Memory);
  const Tree broken{{"copy/error.kt9", ""}, {"copy/a", "1"}, {"copy/s/b", "22"}, {"copy/s/e/", ""}};
  const unsigned kills = KillAtEachCall(
      dir.path(),
      [&](const std::string& root) {
        MakeTree(root + "/src", kSource);
        MakeTree(root + "/out", kKept);
        MakeTree(root + "/out", broken);
      },
      [](const std::string& root) {
        Listing listing;
        return ListFolderRepair(listing, W(root + "/out"), L"*") == m7100::NoError &&
               Names(listing) == std::set<std::wstring>{L"keep"};
      },
      [](const KillRun& run) {
        Listing listing;
        EXPECT_EQ(ListFolderRepair(listing, W(run.root + "/out"), L"*"), m7100::NoError) << Where(run);
        EXPECT_EQ(Names(listing), std::set<std::wstring>{L"keep"}) << Where(run);
        EXPECT_EQ(ReadTree(run.root + "/out"), kKept) << Where(run) << "\n" << Dump(ReadTree(run.root + "/out"));
        EXPECT_EQ(CopyFolder(run.root), m7100::NoError) << Where(run);
        EXPECT_EQ(ReadTree(run.root + "/out/copy"), kSource) << Where(run);
      });
  EXPECT_GE(kills, 10u);
}

}  // namespace
