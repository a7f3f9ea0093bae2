#pragma once
// The clean-up of unfinished record folders when the program ends.

#include <string>

// For every entry E of the folder (files and folders), when E/"tmp" exists, E is deleted
// whole. The main log gets "Deleting tmp directory %s..." before, then "...OK" or
// "...ERROR (%s)" with the system's text; an error does not stop the walk. A missing
// folder deletes nothing.
void DeleteTmpFolders(const std::wstring& folder);
