/*
 * Feeds short texts to LineReader through string streams and checks the lines, their count and the
 * number stream of each line. Next moves to a line and reports whether there was one; Line and
 * LineStream then refer to that line until the next call.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/io/LineReader.h"

namespace {

std::vector<std::string> AllLines(const std::string& text, int& count) {
  std::istringstream input(text);
  LineReader reader(input);
  std::vector<std::string> lines;
  while (reader.Next()) {
    EXPECT_TRUE(reader.IsValid());
    lines.push_back(reader.Line());
  }
  EXPECT_FALSE(reader.IsValid());
  EXPECT_FALSE(reader.Next()) << "stays at the end";
  count = reader.LineCount();
  return lines;
}

TEST(LineReader, SplitsLinesAndKeepsTheLastOneWithoutNewline) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // The reader appends a semicolon to each line, so an empty line reads ";". A final newline opens
  // no further line: "3;4" ends the list with or without it.
  const Case cases[] = {
      {"", {}},
      {"1;2\n3;4\n", {"1;2;", "3;4;"}},
      {"1;2\n3;4", {"1;2;", "3;4;"}},
      {"\n\n", {";", ";"}},
      {"only", {"only;"}},
  };
  for (const Case& c : cases) {
    int count = 0;
    EXPECT_EQ(AllLines(c.text, count), c.lines) << c.text;
    EXPECT_EQ(count, static_cast<int>(c.lines.size()));
  }
}

TEST(LineReader, EachLineHasItsOwnNumberStream) {
  std::istringstream input("10;2.5\n7;");
  LineReader reader(input);
  ASSERT_TRUE(reader.Next());
  double a = 0, b = 0;
  char sep = 0;
  // The separator has to be read into a char, or the second number would fail.
  reader.LineStream() >> a >> sep >> b;
  EXPECT_EQ(a, 10.0);
  EXPECT_EQ(b, 2.5);
  ASSERT_TRUE(reader.Next());
  int c = 0;
  reader.LineStream() >> c;
  EXPECT_EQ(c, 7) << "the stream was replaced, not appended to";
  EXPECT_EQ(reader.Line(), "7;;");
}

}  // namespace
