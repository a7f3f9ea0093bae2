/*
 * Finds classes by matching regular expressions against source text, then holds them against a
 * table of rows. The scan records base names and a file name for each class, and a set seeded with
 * the wanted bases grows until no further class joins it. Names are compared without their
 * namespaces, so equal names in different namespaces count as one class. The table check works in
 * both directions and returns messages; an empty list means that code and table agree.
 */
#include "app/ModalWindows.h"

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace pm::test {

namespace fs = std::filesystem;

namespace {

// The bases of a definition's base list, without access, "virtual", namespaces and template
// arguments.
std::vector<std::string> Bases(const std::string& list) {
  std::vector<std::string> bases;
  static const std::regex base(R"((?:public|protected|private)?\s*(?:virtual\s+)?((?:\w+::)*)(\w+)\s*(?:<[^>]*>)?)");
  std::string rest = list;
  int depth = 0;
  std::string item;
  // Only a comma outside angle brackets separates two bases: "A<int, long>, B" gives "A<int,
  // long>" and " B", not three pieces.
  for (char c : rest) {
    depth += c == '<' ? 1 : c == '>' ? -1 : 0;
    if (c == ',' && depth == 0) {
      bases.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  bases.push_back(item);
  for (std::string& b : bases) {
    std::smatch match;
    b = std::regex_search(b, match, base) ? std::string(match[2]) : std::string();
  }
  return bases;
}

}  // namespace

std::map<std::string, std::string> DerivedClasses(const std::vector<fs::path>& folders,
                                                  const std::vector<std::string>& bases) {
  // The colon and the opening brace must follow with no semicolon between, so forward declarations
  // and classes without bases do not match.
  static const std::regex definition(R"(\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?:\s*([^{;]*)\{)");
  std::map<std::string, std::vector<std::string>> basesOf;
  std::map<std::string, std::string> fileOf;
  for (const fs::path& folder : folders) {
    if (!fs::is_directory(folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      const fs::path& path = entry.path();
      if (!entry.is_regular_file() || (path.extension() != ".h" && path.extension() != ".cpp")) continue;
      if (path.generic_string().find("/src/platform/") != std::string::npos) continue;
      std::ifstream in(path);
      std::stringstream text;
      text << in.rdbuf();
      const std::string source = text.str();
      for (std::sregex_iterator it(source.begin(), source.end(), definition), end; it != end; ++it) {
        for (const std::string& b : Bases((*it)[2])) basesOf[(*it)[1]].push_back(b);
        // A name met again adds its bases to the earlier ones, but emplace keeps the file found
        // first.
        fileOf.emplace((*it)[1], path.filename().string());
      }
    }
  }
  std::set<std::string> modal(bases.begin(), bases.end());
  // The map runs in name order, so a class can come before its own base. With ADlg from BDlg and
  // BDlg from MyDialog, the first pass adds BDlg, the second ADlg, and the third adds nothing and
  // ends the loop.
  for (bool grown = true; grown;) {
    grown = false;
    for (const auto& [name, bases] : basesOf) {
      if (modal.count(name) != 0) continue;
      for (const std::string& b : bases) {
        if (modal.count(b) == 0) continue;
        modal.insert(name);
        grown = true;
        break;
      }
    }
  }
  std::map<std::string, std::string> classes;
  // A requested base whose definition was not matched in the folders still appears, with an empty
  // file name.
  for (const std::string& name : modal) classes[name] = fileOf.count(name) != 0 ? fileOf[name] : std::string();
  return classes;
}

std::map<std::string, std::string> ModalWindowClasses(const std::vector<fs::path>& folders) {
  return DerivedClasses(folders, {"MyDialog", "ModalParamDlg"});
}

std::map<std::string, std::string> PageClasses(const std::vector<fs::path>& folders) {
  return DerivedClasses(folders, {"Screen"});
}

std::vector<std::string> ModalTableProblems(const std::map<std::string, std::string>& classes,
                                            const std::map<std::string, std::string>& pages,
                                            const std::vector<ModalWindowRow>& rows) {
  std::vector<std::string> problems;
  std::set<std::string> named;
  for (const ModalWindowRow& row : rows) {
    named.insert(row.window);
    // A page counts as modal only through a row that lists where it is opened; a reason alone does
    // not make it one.
    const bool modalPage = pages.count(row.window) != 0 && !row.pages.empty();
    if (classes.count(row.window) == 0 && !modalPage) {
      problems.push_back(std::string(row.window) + ": no such modal window in the code");
    }
    const bool reason = row.reason != nullptr && row.reason[0] != '\0';
    if (row.pages.empty() && !reason) problems.push_back(std::string(row.window) + ": no page opens it and no reason why");
    if (!row.pages.empty() && reason) problems.push_back(std::string(row.window) + ": pages open it, yet it has a reason");
  }
  // The requested bases are in the scan's result too, so they need rows like the classes derived
  // from them.
  for (const auto& [name, file] : classes) {
    if (named.count(name) == 0) problems.push_back(name + " (" + file + "): a modal window with no row of the sweep");
  }
  return problems;
}

}  // namespace pm::test
