#pragma once
// The recorder page's exports of whole records to the instrument's data volume: as WAV files
// into its "wav" folder and through a converter creator (the CSV encoder's) into a named
// folder. Each runs as a long job under the modal progress dialog; a target that exists is
// replaced only when the user answered "Overwrite <name>?" with Yes. The questions are asked
// one by one before the progress dialog opens, never over it.

#include <memory>
#include <string>
#include <vector>

namespace Tools {
class RecordConverterCreator;
}

// Without a volume nothing happens. After the job, "Wav overload" when a sample was clipped.
void ExportRecordsAsWavToFlashDisc(const std::wstring& sourceFolder, const std::vector<std::wstring>& names);
// The creator decides the file format; its overwrite question is set here.
void ExportRecordsAsCsvToFlashDisc(const std::wstring& sourceFolder, const std::wstring& sub,
                                   const std::vector<std::wstring>& names,
                                   const std::shared_ptr<Tools::RecordConverterCreator>& creator);
