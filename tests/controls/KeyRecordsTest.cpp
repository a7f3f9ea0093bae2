/*
 * Checks the records behind the keys: how a caption is split out of a definition text, and how
 * panel entries compare and choose their text. The caption cases go through KeyCaption's setters
 * and then read its fields directly. The entry cases change one field at a time against a common
 * base.
 */
#include <gtest/gtest.h>

#include "controls/keys/ButtonPanelEntry.h"
#include "controls/keys/KeyCaption.h"
#include "platform/ui/GdiObjects.h"

namespace {

TEST(KeyCaption, SplitsThreePartDefinitionsAndKeepsTheCaptionOtherwise) {
  struct Case {
    const wchar_t* definition;
    const wchar_t* excluded;
    bool taken;
    int number;
    const wchar_t* chars;
    const wchar_t* label;
  };
  // In "2@abc2@abc" the first part gives the number 2, the second the characters "abc2", and the
  // third the label's second line.
  const Case cases[] = {
      {L"2@abc2@abc", L"", true, 2, L"abc2", L"2\nabc"},
      {L"7@pqrs7@", L"", true, 7, L"pqrs7", L"7"},            // empty third part: no second line
      {L"3@de-f3@def", L"-", true, 3, L"def3", L"3\ndef"},   // excluded characters go first
      {L"4@ghi", L"", false, 0, L"", L""},                   // two parts
      {L"5@jkl@m@n", L"", false, 0, L"", L""},               // four parts
      {L"6@mno@mno", L"@", false, 0, L"", L""},              // "@" excluded: no parts left
  };
  for (const Case& c : cases) {
    KeyCaption caption;
    // It leaves number 9, characters "9x", label "9" and hint "x", and a refused definition must
    // keep all four.
    caption.SetNumber(9, L"x");  // a caption that must survive a refused definition
    caption.Set(c.definition, c.excluded);
    if (c.taken) {
      EXPECT_EQ(caption.number, c.number) << c.definition;
      EXPECT_EQ(caption.chars, c.chars) << c.definition;
      EXPECT_EQ(caption.label, c.label) << c.definition;
      EXPECT_EQ(caption.charCount, caption.chars.GetLength());
      // The hint "x" set above must be gone once a definition is taken.
      EXPECT_TRUE(caption.hint.IsEmpty());
    } else {
      EXPECT_EQ(caption.number, 9) << c.definition;
      EXPECT_EQ(caption.chars, L"9x") << c.definition;
      EXPECT_EQ(caption.label, L"9") << c.definition;
      EXPECT_EQ(caption.hint, L"x") << c.definition;
    }
  }
}

TEST(KeyCaption, UpperAndLowerChangeCharactersAndLabelButNotTheHint) {
  KeyCaption caption;
  caption.SetUpper(L"2@abc2@abc", L"");
  EXPECT_EQ(caption.chars, L"ABC2");
  EXPECT_EQ(caption.label, L"2\nABC");
  caption.SetLower(L"8@TUV8@TUV", L"");
  EXPECT_EQ(caption.chars, L"tuv8");
  EXPECT_EQ(caption.label, L"8\ntuv");

  KeyCaption digit;
  digit.SetNumber(12, L"Ab");
  EXPECT_EQ(digit.label, L"12");
  EXPECT_EQ(digit.chars, L"12Ab");
  // Two digits of 12 and two letters make four characters.
  EXPECT_EQ(digit.charCount, 4);
  EXPECT_EQ(digit.hint, L"Ab");
}

TEST(ButtonPanelEntry, NewEntryAndEqualityOverEveryField) {
  const ButtonPanelEntry fresh;
  EXPECT_TRUE(fresh.autoRepeat);
  EXPECT_EQ(fresh.enabled, 0);
  EXPECT_EQ(fresh.font, nullptr);

  ButtonPanelEntry a;
  a.text = CString(L"Start");
  a.hint = CString(L"F2");
  ButtonPanelEntry b;
  b.text = CString(std::wstring(L"Sta") + L"rt");  // equal text in another string object
  b.hint = CString(L"F2");
  EXPECT_TRUE(a == b);

  CFont font;
  CString catalogue(L"OK");
  // Each change touches one field, so an operator== that skips that field fails here. The picture
  // pointer is just a non-null value with no bitmap behind it, so the comparison must not read
  // through it.
  const std::function<void(ButtonPanelEntry&)> changes[] = {
      [](ButtonPanelEntry& e) { e.autoRepeat = false; },
      [](ButtonPanelEntry& e) { e.enabled = 1; },
      [](ButtonPanelEntry& e) { e.picture = reinterpret_cast<MemBitmap*>(&e); },
      [](ButtonPanelEntry& e) { e.text = L"Stop"; },
      [&](ButtonPanelEntry& e) { e.textRef = &catalogue; },
      [](ButtonPanelEntry& e) { e.hint = L"F3"; },
      [&](ButtonPanelEntry& e) { e.font = &font; },
      [&](ButtonPanelEntry& e) { e.hintFont = &font; },
  };
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    // A new copy each time keeps earlier changes from hiding a field that is not compared.
    ButtonPanelEntry changed = a;
    changes[i](changed);
    EXPECT_FALSE(changed == a) << "field " << i;
    EXPECT_TRUE(changed != a) << "field " << i;
  }
  ButtonPanelEntry withRef = a;
  // The entry still holds its own text "Start", but a set textRef takes precedence.
  withRef.textRef = &catalogue;
  EXPECT_EQ(withRef.ShownText(), L"OK");
  catalogue = L"Okay";  // a language change shows at the next read
  EXPECT_EQ(withRef.ShownText(), L"Okay");
}

}  // namespace
