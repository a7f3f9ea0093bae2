/*
 * Scans source text line by line, with regular expressions instead of a parser, to find which
 * functions call something that writes files. The header scans supply the names: DeclaredFunctions
 * collects declared functions and LongFileJobs the classes derived from LongProcess.
 * FindWriteCallers takes such names, tracks the function head last seen in each .cpp file and
 * records a write under it. The scan therefore relies on the layout of the code, with function
 * heads starting at column 0.
 */
#include "layers/WriteCallers.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <regex>

namespace pm::test {

namespace fs = std::filesystem;

namespace {

const char* const kFileLayerHeaders[] = {
    "src/core/fs/SafeSave.h",     "src/core/fs/FileOps.h",      "src/core/fs/FileSystem.h",
    "src/core/fs/FileHelpers.h",  "src/platform/base/WinFile.h", "src/platform/base/WinFileCopy.h",
};

// The line without a "//" comment (a "//" inside a string is rare enough in these folders).
std::string Code(const std::string& line) {
  const std::size_t comment = line.find("//");
  return comment == std::string::npos ? line : line.substr(0, comment);
}

// A line that opens the definition (or declaration) of a function at the file's outer level:
// it starts at column 0 with a name and has the function's "(".
const std::regex& FunctionHead() {
  // Group 1 is the name with its qualifiers: "void A::Saves() {" gives "A::Saves". The expression
  // is static so that it is compiled once, not for each line.
  static const std::regex head(R"(^(?:[A-Za-z_][\w:<>,*&~ ]*[\s*&])?((?:[A-Za-z_]\w*::)*~?[A-Za-z_]\w*)\s*\()");
  return head;
}

bool IsFunctionHead(const std::string& line, std::string& name) {
  // The cast is needed because isalpha is undefined for negative char values, which bytes outside
  // ASCII may have.
  if (line.empty() || !(std::isalpha(static_cast<unsigned char>(line[0])) || line[0] == '_')) return false;
  for (const char* keyword : {"namespace", "using", "return", "static_assert", "class ", "struct ", "enum ", "typedef",
                              "template", "extern", "constexpr", "inline constexpr"}) {
    // rfind with position 0 can match only at the start of the line, so this is a prefix test.
    if (line.rfind(keyword, 0) == 0) return false;
  }
  std::smatch match;
  if (!std::regex_search(line, match, FunctionHead())) return false;
  name = match[1];
  return true;
}

bool OpensForWriting(const std::string& line) {
  // The wide mode strings are matched from their opening quote, so L"wb" and L"a+" count as well
  // as L"w".
  return line.find("GENERIC_WRITE") != std::string::npos || line.find("L\"w") != std::string::npos ||
         line.find("L\"a") != std::string::npos;
}

}  // namespace

std::set<std::string> DeclaredFunctions(const fs::path& header) {
  std::set<std::string> names;
  std::ifstream in(header);
  std::string line;
  while (std::getline(in, line)) {
    std::string name;
    if (!IsFunctionHead(Code(line), name)) continue;
    // Only the part after the last "::" is kept, since calls are matched by the bare name.
    const std::size_t scope = name.rfind("::");
    names.insert(scope == std::string::npos ? name : name.substr(scope + 2));
  }
  return names;
}

std::set<std::string> DeclaredFileFunctions(const fs::path& root) {
  std::set<std::string> names;
  // merge leaves out a name that is already in the set, so one declared in two headers appears
  // once.
  for (const char* header : kFileLayerHeaders) names.merge(DeclaredFunctions(root / header));
  return names;
}

std::set<std::string> LongFileJobs(const fs::path& root) {
  std::set<std::string> jobs;
  const std::regex derived(R"(^class (\w+) : public LongProcess\b)");
  for (const auto& entry : fs::directory_iterator(root / "src" / "projects")) {
    if (entry.path().extension() != ".h") continue;
    std::ifstream in(entry.path());
    std::string line;
    std::smatch match;
    while (std::getline(in, line))
      if (std::regex_search(line, match, derived)) jobs.insert(match[1]);
  }
  return jobs;
}

namespace {

std::string Alternatives(const std::set<std::string>& names) {
  std::string alternatives;
  for (const std::string& name : names) alternatives += (alternatives.empty() ? "" : "|") + name;
  return alternatives;
}

}  // namespace

std::vector<WriteCaller> FindWriteCallers(const fs::path& root, const std::vector<std::string>& folders,
                                          const std::set<std::string>& writes, const std::set<std::string>& jobs) {
  // Four forms count as a write: a call of a listed function, a job as a template argument, a job
  // variable being constructed, and Save or CommitSection called on an object. The character
  // before a listed name may not be '.' or '>', so "list.SafeSaveFile(x)" is no match. The name is
  // in group 2, 3, 4 or 6; groups 1 and 5 hold only what stands before it, so a new group must not
  // shift these numbers.
  const std::regex call("(^|[^\\w.>])(" + Alternatives(writes) + ")\\s*\\(|<\\s*(?:m7100::)?(" +
                        Alternatives(jobs) + ")\\s*>|(?:^|[^\\w:])(?:m7100::)?(" + Alternatives(jobs) +
                        ")\\s+\\w+\\s*[({]|(\\.|->)(Save|CommitSection)\\s*\\(");
  std::vector<fs::path> files;
  for (const std::string& folder : folders) {
    const fs::path base = root / "src" / folder;
    if (!fs::is_directory(base)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(base))
      if (entry.is_regular_file() && entry.path().extension() == ".cpp") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::map<std::string, WriteCaller> found;
  std::vector<std::string> order;
  for (const fs::path& file : files) {
    const std::string relative = fs::relative(file, root).generic_string();
    std::ifstream in(file);
    std::string line;
    // Matches before the first function head of a file are filed under this name.
    std::string function = "(file level)";
    for (int number = 1; std::getline(in, line); ++number) {
      std::string code = Code(line);
      std::string head;
      if (IsFunctionHead(code, head)) {
        function = head;
        // Only a body on the same line holds calls.
        const std::size_t body = code.find('{');
        // The head itself looks like a call: "bool SafeSaveFile(const std::wstring& path) {" would
        // match. Cutting to the brace leaves "{", and a head without a brace leaves nothing.
        code = body == std::string::npos ? std::string() : code.substr(body);
      }
      for (std::sregex_iterator it(code.begin(), code.end(), call), end; it != end; ++it) {
        std::string write;
        for (int group : {2, 3, 4, 6})
          if ((*it)[group].matched) write = (*it)[group];
        // Opening for reading is passed over, and the loop goes on to the next match of the line;
        // the mode is looked for on this line only.
        if ((write == "CreateFileW" || write == "_wfopen" || write == "_wfsopen") && !OpensForWriting(code)) continue;
        const std::string key = relative + ":" + function;
        // A function gets one entry, with its first write and that line, however many writes
        // follow.
        if (found.count(key) == 0) {
          found[key] = WriteCaller{key, write, number};
          order.push_back(key);
        }
        break;
      }
    }
  }
  // The map is sorted by key, so the separate list brings the callers back in the order in which
  // they were found.
  std::vector<WriteCaller> callers;
  for (const std::string& key : order) callers.push_back(found[key]);
  return callers;
}

}  // namespace pm::test
