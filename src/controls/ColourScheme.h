#pragma once
// The graph colour scheme: the theme colours 6 to 41 (background, texts, cursors, axes,
// grid, marks, cascade gradient, model view) and the colours of the six curve colour
// sets. Two schemes are built in; others are INI files with the extension ".col".

#include <array>
#include <string>

#include "platform/base/WinTypes.h"

struct ColourScheme {
  static constexpr int kFirstWord = 6;    // theme colour of graphColours[0]
  static constexpr int kGraphCount = 36;  // theme colours 6 to 41
  static constexpr int kSetCount = 6;

  // Theme colour n is graphColours[n - kFirstWord].
  std::array<COLORREF, kGraphCount> graphColours{};
  // Set 0 "signal general", 1 "signal general light", 2 to 5 "signal1" to "signal4".
  std::array<COLORREF, kSetCount> setColours{};

  COLORREF Word(int n) const { return graphColours[static_cast<std::size_t>(n - kFirstWord)]; }
  bool operator==(const ColourScheme&) const = default;
};

// Scheme 0 (black background) or 1 (white background); any other number gives 0.
ColourScheme BuiltInColourScheme(int number);

// Reads the file's colours over the scheme; a key that is missing or not three numbers
// 0 to 255 keeps its colour. "signal general" sets "signal general light" too. False
// when the file does not exist (the scheme is unchanged).
bool ReadColourSchemeFile(const std::wstring& path, ColourScheme& scheme);
// Writes every colour of the scheme into the file (sections "Graph" and "ZEP"). False
// when a value could not be written.
bool WriteColourSchemeFile(const std::wstring& path, const ColourScheme& scheme);
