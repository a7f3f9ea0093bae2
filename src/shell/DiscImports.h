#pragma once
// Files the user places on the data volume and the program takes in at start: one named
// file, or every file with an extension. An empty (0-byte) file on the volume removes the
// installed file of that name when removal is on. A copy that fails keeps the source; each
// result is shown to the user.

#include <string>

// Copies folder/name into the target folder (made when missing) and deletes the source;
// nothing when a text is empty or the source is missing.
void ImportFilesFromDisc(const std::wstring& folder, const std::wstring& name, const std::wstring& targetFolder,
                         bool removeWhenEmpty);
// The same for every file of the folder matching "*" + extension, with one closing box that
// lists the names taken in.
void CopyFilesReporting(const std::wstring& folder, const std::wstring& extension, const std::wstring& targetFolder,
                        bool removeWhenEmpty);
