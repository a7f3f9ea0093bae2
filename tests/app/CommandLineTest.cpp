/*
 * Feeds argument lists to the command line parser and checks the fields it fills, its prefix
 * matching and the lines it prints. The flag tests go through one helper that puts a program name
 * in front, so their tables list only the real arguments. The printing test builds the same array
 * itself, because it needs it twice: for parsing and for the joined text handed to the printout.
 */
#include "app/KT9CCommandLineInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MainLogCapture.h"

namespace {

// Takes the list by value, so putting the name in front leaves the caller's table row as it was.
KT9CCommandLineInfo Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "panelmirror");
  KT9CCommandLineInfo info;
  info.ParseArguments(static_cast<int>(args.size()), args.data());
  return info;
}

TEST(CommandLine, TakesTheFourFlagsWithEitherLeadingSign) {
  struct Case {
    std::vector<const char*> args;
    const wchar_t* workdir;
    const wchar_t* record;
    const wchar_t* project;
    // 0xFFFFFFFF stands for "no id given". This field has no default, so a row must state it,
    // while online may be left out.
    std::uint32_t id;
    bool online = false;
  } cases[] = {
      {{}, L"", L"", L"", 0xFFFFFFFFu},
      {{"/workdir:D:\\data"}, L"D:\\data", L"", L"", 0xFFFFFFFFu},
      {{"-proj:Route1", "-record:C:\\r\\rec1", "-id:17"}, L"", L"C:\\r\\rec1", L"Route1", 17},
      {{"-ID:17", "-Proj:x"}, L"", L"", L"", 0xFFFFFFFFu},             // prefixes are compared exactly
      {{"-id", "-proj", "-record", "/workdi"}, L"", L"", L"", 0xFFFFFFFFu},  // shorter than the prefix
      {{"proj:Route1", "id:5"}, L"", L"", L"", 0xFFFFFFFFu},          // not flags
      {{"-proj:A", "-proj:B", "-id:1", "-id:2"}, L"", L"", L"B", 2},  // a later flag wins
      {{"-id:abc"}, L"", L"", L"", 0xFFFFFFFFu},                      // no number: the id stays
      {{"-id:-1"}, L"", L"", L"", 0xFFFFFFFFu},                       // "%u" wraps a minus
      {{"-id:12abc"}, L"", L"", L"", 12},
      {{"-proj:"}, L"", L"", L"", 0xFFFFFFFFu},
      {{"--version"}, L"", L"", L"", 0xFFFFFFFFu},
      {{"-online", "-workdir:w"}, L"w", L"", L"", 0xFFFFFFFFu, true},
      {{"/online"}, L"", L"", L"", 0xFFFFFFFFu, true},
      {{"-Online", "-onlinex", "online"}, L"", L"", L"", 0xFFFFFFFFu, false},  // the whole flag, exactly
  };
  for (const Case& c : cases) {
    // A row without arguments has no first element to name it by.
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    const KT9CCommandLineInfo info = Parse(c.args);
    EXPECT_EQ(info.pathWorkdir, CString(c.workdir));
    EXPECT_EQ(info.pathRecord, CString(c.record));
    EXPECT_EQ(info.pathProject, CString(c.project));
    EXPECT_EQ(info.id, c.id);
    EXPECT_EQ(info.online, c.online);
  }
}

TEST(CommandLine, MatchesAPrefixAndHandsOverTheRest) {
  // Filled beforehand so that the first match, which has nothing after its prefix, must empty it.
  CString rest = L"unchanged";
  EXPECT_TRUE(KT9CCommandLineInfo::MatchPrefix(L"id:", L"id:", rest));
  EXPECT_EQ(rest, CString());
  EXPECT_TRUE(KT9CCommandLineInfo::MatchPrefix(L"record:a:b", L"record:", rest));
  EXPECT_EQ(rest, CString(L"a:b"));
  // Set again because the last match left "a:b" here; a failed match must not touch it.
  rest = L"unchanged";
  EXPECT_FALSE(KT9CCommandLineInfo::MatchPrefix(L"rec", L"record:", rest));
  EXPECT_FALSE(KT9CCommandLineInfo::MatchPrefix(L"Record:x", L"record:", rest));
  EXPECT_EQ(rest, CString(L"unchanged"));
}

// The id is printed only along with a project: "-record:r -id:4" gives no id line, while
// "-proj:p/q" prints the unset 4294967295.
TEST(CommandLine, PrintsOnlyWhatIsSet) {
  struct Case {
    std::vector<const char*> args;
    std::vector<std::string> lines;
  } cases[] = {
      {{}, {}},
      {{"-workdir:/w"}, {"args = -workdir:/w", "pathWorkdir = /w"}},
      {{"-record:r", "-id:4"}, {"args = -record:r -id:4", "pathRecord = r"}},
      {{"-proj:p/q"}, {"args = -proj:p/q", "pathProject = p/q", "id = 4294967295"}},
      {{"x", "-proj:p", "-id:-1"}, {"args = x -proj:p -id:-1", "pathProject = p", "id = 4294967295"}},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = c.args;
    argv.insert(argv.begin(), "panelmirror");
    KT9CCommandLineInfo info;
    info.ParseArguments(static_cast<int>(argv.size()), argv.data());
    pm::test::MainLogCapture log;
    info.Print(KT9CCommandLineInfo::JoinArguments(static_cast<int>(argv.size()), argv.data()));
    // Compares the whole list, so an extra line or another order fails too.
    EXPECT_EQ(log.Lines(), c.lines);
  }
}

}  // namespace
