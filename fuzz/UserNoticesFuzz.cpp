// "user_notices.txt", the user's predefined notices: read line by line in the language's code
// page as the notes editor lists them, and whole as its own editor opens it. What the editor
// shows, saved unchanged, reads back to the same text.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/fs/SafeSave.h"
#include "core/io/TextFile.h"
#include "fuzz/FuzzSupport.h"
#include "core/text/TextConversion.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring folder = fuzz::WriteScratchFolder(L"notices", fuzz::AsText(data, size), {L"user_notices.txt"});
  const std::wstring path = folder + L"/user_notices.txt";
  TextFile list;
  std::vector<CString> lines;
  if (list.OpenRead(path.c_str(), CurrentCodePage())) (void)list.ReadLines(lines);
  list.Close();

  CString text;
  if (!LoadSafeSavedText(path, text)) return 0;
  const std::wstring saved = folder + L"/saved.txt";
  CString again;
  if (!SafeSaveUtf16Text(saved, text.str()) || !LoadSafeSavedText(saved, again) || again != text) std::abort();
  return 0;
}
