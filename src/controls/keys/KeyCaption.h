#pragma once
// The caption of one key of text entry: the key's digit, the characters it cycles through
// in multi-tap entry, and the label and hint shown on it. Made from the definitions of the
// catalogue section "Alphabet" ("<digit>@<characters>@<label letters>").

#include "platform/base/CString.h"

class KeyCaption {
 public:
  KeyCaption() = default;

  // Removes every character of `excluded` from the definition, then takes it only when it
  // splits at "@" into exactly three parts; any other definition leaves the caption as it was.
  void Set(const CString& definition, const CString& excluded);
  // Set, then characters and label in upper (lower) case; the hint stays.
  void SetUpper(const CString& definition, const CString& excluded);
  void SetLower(const CString& definition, const CString& excluded);
  // A digit key: label "n", characters = label + hint.
  void SetNumber(int n, const CString& hint);

  int number = 0;
  int charCount = 0;
  CString chars;
  CString label;
  CString hint;
};
