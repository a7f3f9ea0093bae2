#pragma once
// The instrument's data volume, found among the mounted volumes by its label; free-space
// tests before copies; the size test for FAT32 media.
//
// A volume's root text is its mount point (there are no drive letters); volumes are
// walked in the mount table's order (pm::ListVolumeRoots). Nothing here throws or logs:
// failures show as false or an empty text.

#include <cstdint>
#include <string>

// The label of the instrument family's data volume, and that of the newer family.
inline constexpr wchar_t kInstrumentDiscLabel[] = L"KTx_DISC";
inline constexpr wchar_t kNewInstrumentDiscLabel[] = L"PX6_DISC";
// Room a copy must leave free on the target volume.
inline constexpr std::uint64_t kFreeSpaceReserve = 100000000;
// Largest file a FAT32 volume is trusted to hold.
inline constexpr std::uint64_t kFat32MaxFileSize = 3999999999;

// The root of the first mounted volume whose label matches: with a length above 0 the
// first `length` characters of both labels must be equal, otherwise the whole labels.
// Volumes whose label cannot be read are passed over. Empty when none matches, and for
// an empty label (which would find any unlabelled volume).
std::wstring FindVolumeByLabel(const std::wstring& label, int length);
// The root of the volume labelled exactly kInstrumentDiscLabel; else of the first volume
// whose label begins with the first two characters of kInstrumentDiscLabel or of
// kNewInstrumentDiscLabel ("KT9_DISC", "PX6_DISC" ...). Empty when the volume is not present.
std::wstring FindInstrumentDisc();

// Where the data volume is. With "try external flash" on, the volume found by its label
// (FindInstrumentDisc); otherwise, and when none is found, the work folder's stand-in
// AppPaths::FlashDiscDir, created when missing. An empty FlashDiscDir means that no data
// volume is configured: then every lookup answers false or an empty root. The root is
// looked up anew on every call.
//
// The option lives with the global settings, a layer above; their load hands it over.
void SetTryExternalFlash(bool on);
bool HasFlashDisc();
std::wstring GetFlashDiscPath();
// The root for an operation about to use the volume. The stand-in folder is always there
// when the labelled volume is not, so there is never anything to wait for.
std::wstring WaitForFlashDisc();
// Whether root/name exists; false without a root.
bool ExistsOnFlashDisc(const std::wstring& name);

// The bytes free for the caller and the total bytes of the volume that holds the path
// (of its folder when the path names a file). False, the outputs untouched, when the
// volume cannot be asked.
bool GetFreeSpace(const std::wstring& path, std::uint64_t& freeToCaller, std::uint64_t& total);
// True when the target's volume has more than kFreeSpaceReserve bytes free beyond the
// size of the source (a file, or the sum of a folder tree). Also true for a missing or
// empty source and when the free space cannot be read.
bool CheckFreeSpace(const std::wstring& source, const std::wstring& target);
// The same for a given size; a size of 0 still needs the reserve.
bool CheckFreeSpaceFor(std::uint64_t size, const std::wstring& target);

// True when no file at or under the path is larger than kFat32MaxFileSize; a missing path
// fits, a folder that cannot be listed does not. Links in a folder are not followed (a
// link may lead back up the tree).
bool FitsFat32(const std::wstring& path);
