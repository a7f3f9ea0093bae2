/*
 * Checks how error chains are built, logged, thrown and shown. A chain is a list of texts with the
 * outermost in front: wrapping puts a text before it, and a system text goes behind. The fixture
 * collects the log lines and the boxes, so a test can compare what the user would see with what
 * the log holds. Tests that depend on the last error set it directly before the call that reads
 * it, because any call in between could overwrite it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/MainLogCapture.h"
#include "core/fs/UtilsError.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "core/text/ErrorTexts.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"

namespace {

using pm::Utf8ToWide;
using pm::WideToUtf8;

// One call of the show sink, kept as owned strings so that it can be compared after the error
// object is gone.
struct ShownBox {
  std::wstring heading;
  std::wstring body;
};

// MainLog writes into a folder of the test; message boxes are collected instead of shown.
class UtilsErrorTest : public ::testing::Test {
 protected:
  // SetShowSink hands back the sink that was installed before. The lambda captures this, so it
  // must not stay installed longer than the fixture lives; the destructor puts the former sink
  // back.
  UtilsErrorTest() {
    previousSink_ = utils::SetShowSink([this](const CString& heading, const CString& body) {
      boxes_.push_back({heading.str(), body.str()});
    });
  }
  ~UtilsErrorTest() override { utils::SetShowSink(previousSink_); }

  std::vector<std::string> LogLines() const { return log_.Lines(); }

  pm::test::MainLogCapture log_;
  utils::ShowSink previousSink_;
  std::vector<ShownBox> boxes_;
};

std::string Utf8(const CString& text) { return WideToUtf8(text.str()); }

// Expected texts take the system message from a lookup instead of a literal. An empty result is
// reported here, because chains drop empty texts and a comparison built on one would be
// misleading.
std::wstring SystemText(DWORD code) {
  const std::wstring text = GetWinErrorMessage(code).str();
  EXPECT_FALSE(text.empty()) << "no system text for " << code;
  return text;
}

// A chain [A, S] as a file helper makes it: the operation and the system's text.
utils::UtilsError InnerError() {
  // The Win32 error is returned as its base type; the texts live in the base part, so the chain
  // survives the conversion. Making it already writes one log line, which callers must count.
  return utils::UtilsErrorWinError(L"A", L"A logged", ERROR_ACCESS_DENIED);
}

TEST_F(UtilsErrorTest, NoErrorMakesNothingThrowsNothingShowsNothing) {
  // Code 0 means success: no error object, no exception, and CheckRet answers true without using
  // its two texts.
  EXPECT_EQ(utils::MakeError(0), nullptr);
  EXPECT_NO_THROW(utils::ThrowIfError(0));
  EXPECT_TRUE(utils::CheckRet(0, L"Error while saving project", L"Error while saving project"));
  EXPECT_TRUE(boxes_.empty());
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(UtilsErrorTest, PlainCodeGivesItsUserTextAndLogsItsLogText) {
  const auto error = utils::MakeError(27);
  ASSERT_NE(error, nullptr);
  // With a single text in the chain, Join has nowhere to put the separator, so the result is the
  // text itself.
  EXPECT_EQ(error->Join(L"|"), CString(L"Compatibility Error"));
  EXPECT_EQ(LogLines(), std::vector<std::string>{"Compatibility Error"});
}

TEST_F(UtilsErrorTest, UnknownCodeGivesTheUnknownTexts) {
  // The user text and the log text differ only in the case of "Error", which shows that each one
  // reaches its own destination.
  EXPECT_EQ(utils::MakeError(34)->Join(L"|"), CString(L"Unknown Error"));
  EXPECT_EQ(utils::MakeError(-1)->Join(L"|"), CString(L"Unknown Error"));
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"Unknown error", "Unknown error"}));
}

// Codes of system failures consult the last error: a mapped one becomes its own code's
// error, any other one a Win32 error [user text of the code, system text].
TEST_F(UtilsErrorTest, SystemCodesFollowTheLastError) {
  struct Case {
    int code;
    DWORD lastError;
    std::wstring chain;    // texts joined with "|"; {} for [code text, system text]
    std::string logLine;   // {} for the Win32 error's line
  };
  // In the first five cases the last error replaces the code's own meaning: 24 with
  // ERROR_DISK_FULL yields only "Not enough space", not "Writing error". The last three have no
  // mapping and keep both texts.
  const Case cases[] = {
      {24, ERROR_DISK_FULL, L"Not enough space", "Not enough space"},
      {1, ERROR_PATH_NOT_FOUND, L"Invalid Path", "Invalid Path"},
      {25, ERROR_FILE_EXISTS, L"Item exists", "Item exists"},
      {26, ERROR_ALREADY_EXISTS, L"Item exists", "Item exists"},
      {24, ERROR_INVALID_NAME, L"Invalid Name", "Invalid Name"},
      {24, ERROR_ACCESS_DENIED, {}, {}},
      {25, ERROR_NOT_READY, {}, {}},
      {1, ERROR_SHARING_VIOLATION, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << ", last error " << c.lastError);
    // The log grows from case to case, so each case counts from the length it finds.
    const std::size_t before = LogLines().size();
    // Everything that might touch the last error, such as reading the log, is done before this
    // line.
    SetLastError(c.lastError);
    const auto error = utils::MakeError(c.code);
    ASSERT_NE(error, nullptr);
    const std::wstring codeText = GetRetText(c.code).str();
    const std::wstring system = SystemText(c.lastError);
    const std::wstring chain = c.chain.empty() ? codeText + L"|" + system : c.chain;
    EXPECT_EQ(error->Join(L"|").str(), chain);
    char hex[16];
    // Lower case without leading zeros: 5 gives 0x5 and 32 gives 0x20. The longest result,
    // 0xffffffff, needs 11 characters with its terminator and fits.
    std::snprintf(hex, sizeof hex, "0x%x", static_cast<unsigned>(c.lastError));
    // A Win32 error logs the code's text, the hex number and the system text, joined by " / ". A
    // mapped error logs its own text alone.
    const std::string line =
        c.logLine.empty() ? WideToUtf8(codeText) + " / " + hex + " / " + WideToUtf8(system) : c.logLine;
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_EQ(lines.back(), line);
  }
}

TEST_F(UtilsErrorTest, WrittenOutChainOfAWriteDeniedAccess) {
  SetLastError(ERROR_ACCESS_DENIED);
  const auto error = utils::MakeError(24);
  // A literal here, where the table above takes the code text from GetRetText, so a changed text
  // for code 24 is noticed. GetText is the front of the chain and GetDetails the rest.
  EXPECT_EQ(error->GetText(), CString(L"Writing error"));
  EXPECT_EQ(error->GetDetails().str(), SystemText(ERROR_ACCESS_DENIED));
}

TEST_F(UtilsErrorTest, ThrowIfErrorThrowsTheBaseTypeWithTheWholeChain) {
  SetLastError(ERROR_ACCESS_DENIED);
  // Without this flag the test would also pass if nothing were thrown.
  bool caughtBase = false;
  // Handlers are tried in order, so the derived type has to come first; placed after the base
  // handler it could not match.
  try {
    utils::ThrowIfError(24);
  } catch (const utils::UtilsErrorWinError&) {
    ADD_FAILURE() << "a Win32 failure must arrive as the base type";
  } catch (const utils::UtilsError& e) {
    caughtBase = true;
    EXPECT_EQ(e.Join(L"|").str(), L"Writing error|" + SystemText(ERROR_ACCESS_DENIED));
  }
  EXPECT_TRUE(caughtBase);
  EXPECT_EQ(LogLines().size(), 1u);  // made once; the thrown copy logs nothing
}

TEST_F(UtilsErrorTest, WrapPutsTheTextInFrontAndLogsIt) {
  const utils::UtilsError inner = InnerError();
  const utils::UtilsError wrapped = utils::UtilsError::Wrap(L"B", L"", inner);
  EXPECT_EQ(wrapped.Join(L", ").str(), L"B, A, " + SystemText(ERROR_ACCESS_DENIED));
  EXPECT_EQ(inner.Join(L", ").str(), L"A, " + SystemText(ERROR_ACCESS_DENIED));  // inner unchanged
  const auto lines = LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "B");
  // The result is dropped on purpose; only the log line counts, and a log text that is given takes
  // precedence over "C".
  utils::UtilsError::Wrap(L"C", L"C in the log", inner);
  EXPECT_EQ(LogLines().back(), "C in the log");
}

TEST_F(UtilsErrorTest, ChainOperations) {
  utils::UtilsError error;
  EXPECT_EQ(error.Join(L", "), CString());
  EXPECT_EQ(error.GetText(), CString());
  EXPECT_EQ(error.GetDetails(), CString());
  // AddMessage inserts at the front, AppendMessage at the back: [A], then [A, S], then [B, A, S].
  // The two empty texts are dropped; kept, they would leave stray separators in the joined text.
  error.AddMessage(L"A");
  error.AppendMessage(L"S");
  error.AddMessage(L"B");
  error.AddMessage(L"");
  error.AppendMessage(L"");
  EXPECT_EQ(error.Join(L", "), CString(L"B, A, S"));
  EXPECT_EQ(error.Join(L""), CString(L"BAS"));
  EXPECT_EQ(error.GetText(), CString(L"B"));
  // Details are everything behind the front text, one per line, which is also the form of the box
  // body.
  EXPECT_EQ(error.GetDetails(), CString(L"A\nS"));
  EXPECT_TRUE(LogLines().empty());  // the default constructor and the chain operations log nothing
}

TEST_F(UtilsErrorTest, ShowPutsTheFrontAboveTheRest) {
  utils::UtilsError error(L"A", L"");
  error.AppendMessage(L"S");
  error.AddMessage(L"B");
  error.Show();
  // A chain of one text gives a heading and an empty body. The two calls after it show nothing, as
  // both chains are empty, so four calls leave two boxes.
  utils::UtilsError(L"Only", L"").Show();
  utils::UtilsError().Show();
  utils::UtilsErrorUserAbort().Show();
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0].heading, L"B");
  EXPECT_EQ(boxes_[0].body, L"A\nS");
  EXPECT_EQ(boxes_[1].heading, L"Only");
  EXPECT_EQ(boxes_[1].body, L"");
}

TEST_F(UtilsErrorTest, DefaultSinkWritesTheBoxIntoTheLog) {
  // An empty sink selects the default one, which writes to the log. The fixture's destructor still
  // restores the sink from before the test.
  utils::SetShowSink({});
  utils::UtilsError error(L"A", L"A logged");
  error.AppendMessage(L"S");
  error.AddMessage(L"B");
  error.Show();
  // The line break between A and S becomes " | " so that a box stays on one log line. B is missing
  // as a line of its own because AddMessage does not log.
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"A logged", "Message box: B: A | S"}));
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(UtilsErrorTest, CheckRetWrapsAndShowsTheCodesError) {
  SetLastError(ERROR_ACCESS_DENIED);
  // On failure CheckRet makes the code's error, wraps it in the given user text, shows the result
  // and returns false. The log therefore holds the cause first and the wrapping text second.
  EXPECT_FALSE(utils::CheckRet(26, L"Error while saving project", L"Error while saving project (log)"));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].heading, L"Error while saving project");
  EXPECT_EQ(boxes_[0].body, L"File could not be opened\n" + SystemText(ERROR_ACCESS_DENIED));
  const auto lines = LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "File could not be opened / 0x5 / " + WideToUtf8(SystemText(ERROR_ACCESS_DENIED)));
  EXPECT_EQ(lines[1], "Error while saving project (log)");
}

// The way up of a failure: an operation fails, each layer adds its text, the top shows it.
TEST_F(UtilsErrorTest, ThreeLevelChainJoinsAndShows) {
  // Stands for the lowest layer: a call fails and the last error is turned into an exception at
  // once.
  const auto openFile = [] {
    SetLastError(ERROR_FILE_NOT_FOUND);
    throw utils::UtilsErrorWinError::FromLastError(L"Error while opening file (/d/sensors.json)",
                                                   L"Error while opening file (/d/sensors.json)");
  };
  // The middle layer passes a user abort on as it is and wraps other errors. The abort handler
  // must stand first, since the base handler would catch an abort too and give it a text.
  const auto readList = [&] {
    try {
      openFile();
    } catch (const utils::UtilsErrorUserAbort& e) {
      // This copies by the static type of e, which is the abort type here, so an outer abort
      // handler still matches.
      throw e;
    } catch (const utils::UtilsError& e) {
      throw utils::UtilsError::Wrap(L"Error while reading sensors list.", L"Error while reading sensors list", e);
    }
  };
  try {
    // Wrap returns the base type even when the inner error was a Win32 error. The inner try has no
    // handler for the base type, so a correct exception passes through to the outer one.
    try {
      readList();
    } catch (const utils::UtilsErrorWinError&) {
      ADD_FAILURE() << "a wrapped error is of the base type";
    }
  } catch (const utils::UtilsError& e) {
    utils::UtilsError outer = utils::UtilsError::Wrap(L"Sensor not saved", L"", e);
    const std::wstring system = SystemText(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(outer.Join(L" / ").str(), L"Sensor not saved / Error while reading sensors list. / "
                                        L"Error while opening file (/d/sensors.json) / " + system);
    outer.Show();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].heading, L"Sensor not saved");
    EXPECT_EQ(boxes_[0].body, L"Error while reading sensors list.\nError while opening file (/d/sensors.json)\n" + system);
    // Log order runs from the cause outwards, the reverse of the chain. Each text was logged when
    // its error was made; the collecting sink adds no line for Show.
    EXPECT_EQ(LogLines(), (std::vector<std::string>{
                              "Error while opening file (/d/sensors.json) / 0x2 / " + WideToUtf8(system),
                              "Error while reading sensors list", "Sensor not saved"}));
  }
}

TEST_F(UtilsErrorTest, UserAbortPassesUnchangedAndIsNeverLoggedOrShown) {
  bool aborted = false;
  try {
    // The same handler pair as a normal layer: the abort must take the first one and leave with
    // its type intact and its chain still empty.
    try {
      throw utils::UtilsErrorUserAbort();
    } catch (const utils::UtilsErrorUserAbort& e) {
      throw e;
    } catch (const utils::UtilsError& e) {
      throw utils::UtilsError::Wrap(L"wrapped", L"", e);
    }
  } catch (const utils::UtilsErrorUserAbort& e) {
    aborted = true;
    EXPECT_EQ(e.Join(L"|"), CString());
    e.Show();
  }
  EXPECT_TRUE(aborted);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(UtilsErrorTest, LogTextsAreNeverFormats) {
  // Percent signs must reach the log literally. If the text were used as a printf format, %s and
  // %d would ask for arguments that do not exist.
  utils::UtilsError(L"100% of %s and %d", L"");
  utils::UtilsErrorWinError::FromCode(L"50% %n", ERROR_ACCESS_DENIED);
  const auto lines = LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "100% of %s and %d");
  EXPECT_EQ(lines[1], "50% %n / 0x5 / " + WideToUtf8(SystemText(ERROR_ACCESS_DENIED)));
}

TEST_F(UtilsErrorTest, WinErrorFromLastErrorTakesTheCodeOfTheFailedCall) {
  SetLastError(ERROR_SHARING_VIOLATION);
  const utils::UtilsErrorWinError error = utils::UtilsErrorWinError::FromLastError(L"T", L"");
  EXPECT_EQ(error.Join(L"|").str(), L"T|" + SystemText(ERROR_SHARING_VIOLATION));
  // ERROR_SHARING_VIOLATION is 32, written as 0x20. The empty log text falls back to the user text
  // T.
  EXPECT_EQ(LogLines(), std::vector<std::string>{"T / 0x20 / " + WideToUtf8(SystemText(ERROR_SHARING_VIOLATION))});
}

TEST_F(UtilsErrorTest, HResultErrorsNameTheirMessage) {
  struct Case {
    HRESULT hr;
    std::wstring message;  // empty: the system text of ERROR_ACCESS_DENIED
    std::wstring hex;
  };
  // 0x80070005 carries the Win32 code 5 in its low word and so takes that code's system text. The
  // last case has no text of its own; its number appears in the message and again in the suffix.
  const Case cases[] = {
      {static_cast<HRESULT>(0x80070005u), {}, L"80070005"},
      {static_cast<HRESULT>(0x80040201u), L"IDispatch error #1", L"80040201"},
      {static_cast<HRESULT>(0x80004005u), L"Unknown error 0x80004005", L"80004005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.hex.c_str()));
    const std::wstring message = c.message.empty() ? SystemText(ERROR_ACCESS_DENIED) : c.message;
    // The user text goes into the chain and the log text into the log; the message with its eight
    // hex digits in brackets is the same in both.
    const utils::UtilsErrorHR error(L"Saving the picture", L"Saving picture.png", c.hr);
    EXPECT_EQ(error.GetHResult(), c.hr);
    EXPECT_EQ(error.Join(L"|").str(), L"Saving the picture|" + message + L" (" + c.hex + L")");
    EXPECT_EQ(LogLines().back(), "Saving picture.png / " + WideToUtf8(message) + " (" + WideToUtf8(c.hex) + ")");
  }
}

}  // namespace
