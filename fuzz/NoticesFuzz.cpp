// The notes of a recording or a project item ("notices.txt", or a numbered file in the
// folder "notices"), in the current JSON form or the older UTF-16 text, read as the notes
// editor reads them. A read that fails leaves the list empty; notes read whole are saved and
// read back to the same list.

#include <cstdint>
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "projects/NotesFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring folder = fuzz::WriteScratchFolder(L"notes", fuzz::AsText(data, size), {L"notices.txt"});
  NotesFile reader;
  NotesList notes;
  if (!reader.Read(folder + L"/notices.txt", notes)) {
    if (!notes.empty()) std::abort();
    return 0;
  }
  if (reader.IsDamaged()) return 0;
  const std::wstring saved = folder + L"/saved.txt";
  NotesFile again;
  NotesList back;
  if (!NotesFileWriter().Write(saved, notes) || !again.Read(saved, back) || again.IsDamaged() ||
      !NotesListEquals(notes, back))
    std::abort();
  return 0;
}
