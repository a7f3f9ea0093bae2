#pragma once
// The libftdi1 functions the FT_ calls run on, as the loaded library gives them. Shared
// by the loader and the calls of this folder only.

#include <cstddef>

namespace pm {

enum class FtdiSymbol : std::size_t {
  New,
  Free,
  UsbFindAll,
  ListFree,
  UsbGetStrings,
  UsbOpenDev,
  UsbClose,
  UsbReset,
  InputFlush,
  OutputFlush,
  ReadData,
  WriteData,
  ReadChunkSize,
  WriteChunkSize,
  SetLatencyTimer,
  SetBaudRate,
  SetLineProperty,
  Count,
};

struct FtdiSymbols {
  void* address[static_cast<std::size_t>(FtdiSymbol::Count)] = {};
  void* operator[](FtdiSymbol s) const { return address[static_cast<std::size_t>(s)]; }
};

// The functions of the library loaded last; null while none is loaded.
const FtdiSymbols* CurrentFtdiSymbols();

}  // namespace pm
