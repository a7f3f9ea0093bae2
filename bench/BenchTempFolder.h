#pragma once
// A fresh folder for a benchmark's files, under $TMPDIR or /tmp; empty when it cannot be made.

#include <cstdlib>
#include <string>

#include <stdlib.h>

inline std::string MakeBenchFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string folder = std::string(base && *base ? base : "/tmp") + "/pmbench-XXXXXX";
  return ::mkdtemp(folder.data()) != nullptr ? folder : std::string();
}
