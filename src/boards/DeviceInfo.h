#pragma once
// The device description that the main window and the on-line administration show:
// which instrument this is and how its boards are laid out.

#include <cstdint>
#include <string>
#include <vector>

struct DeviceInfo {
  // "KT9", "KT9 II" or "PX6" as the instrument's own interface; else "PanelMirror".
  std::string model;
  std::string serialNumber;
  // The program version text in the thread's narrow code page.
  std::string version;
  std::uint32_t acPerBoard = 0;
  std::uint32_t dcPerBoard = 0;
  std::uint32_t boards = 0;
  std::uint32_t multiplexerPositions = 0;
  // The module keywords the launcher offers.
  std::vector<std::string> moduleKeywords;
};
