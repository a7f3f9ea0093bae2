#pragma once
// The places of the page-side code that write or delete files: every call of a write of the
// file layer (the safe save, copies, renames, folders made, deletes, files created for
// writing, a settings section's commit) in the folders whose code runs the user's commands,
// each named by its file and the function it stands in. The writes are read from the file
// layer's own headers, so that a new write of the layer is asked about.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace pm::test {

// "src/shell/ScreenServices.cpp:Screen::EditNotes": a function of a source file that calls
// a write.
struct WriteCaller {
  std::string key;
  std::string write;  // the first write it calls
  int line = 0;       // of that call
};

// The free functions a header declares, by name (those at the file's outer level or in a
// namespace, not indented members).
std::set<std::string> DeclaredFunctions(const std::filesystem::path& header);
// The functions that the headers of the file layer declare.
std::set<std::string> DeclaredFileFunctions(const std::filesystem::path& root);
// The long file jobs of root/src/projects: the classes derived from LongProcess.
std::set<std::string> LongFileJobs(const std::filesystem::path& root);

// Every function of the .cpp files under root/src/<folder> (for each folder) that writes: it
// calls one of the writes (the name followed by "(" and not preceded by "." or "->", the
// member of another class), runs one of the jobs (as a template argument or a variable of
// its type), or saves a document (".Save(" or "->Save("). A line that defines a function is
// no call. CreateFileW and the C library's opens count only on a line that opens for writing.
std::vector<WriteCaller> FindWriteCallers(const std::filesystem::path& root, const std::vector<std::string>& folders,
                                          const std::set<std::string>& writes, const std::set<std::string>& jobs);

}  // namespace pm::test
