#pragma once
// The one place where data processors are made: the measurement type of the buffer's definition (and for a
// few types a flag of it) picks the class. Each processor family adds its rows to the table.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ProcessorSetup.h"
#include "platform/base/CString.h"

namespace m7100 {
class DataBuffer;
class IDataBufferById;
}
class DataProcessor;

// Set-up result codes of a buffer.
inline constexpr std::uint32_t BUFFER_ERROR_OK = 0;
inline constexpr std::uint32_t BUFFER_ERROR_UNKNOWN_DATA_TYPE = 1;
inline constexpr std::uint32_t BUFFER_ERROR_UNKNOWN = 10;

// Null for a type without a processor (the "none" rows and the types whose processors are not built), and
// for a minimum-and-maximum type wrapping another one, which would apply the table without end.
std::unique_ptr<DataProcessor> CreateDataProcessor(m7100::DataBuffer& buffer, bool useInnerType);

// A processor set up for the buffer, or null with code and texts: "null buffer" as an assertion, code 1
// with "unknown data type", or the set-up's code and texts.
std::unique_ptr<DataProcessor> CreateAndSetupDataProcessor(const ProcessorSetupContext& context,
                                                           m7100::DataBuffer* buffer, m7100::IDataBufferById* buffers,
                                                           std::uint32_t& code, std::vector<CString>& errors,
                                                           std::vector<CString>* warnings,
                                                           std::shared_ptr<InitConditions> conditions);
