#pragma once
// Wraps one stream in a compound document (the OLE2 structured storage that .xls files
// are), built in memory through libgsf.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform::xls {

// The bytes of a compound document holding one stream of that name. A stream shorter
// than 4096 bytes is padded with zeros to 4096, as Excel stores its own workbook streams,
// so that it lies in regular sectors rather than the short-stream container.
// Throws WorkbookError if the container cannot be built.
std::vector<uint8_t> BuildCompoundFile(const std::string& streamName,
                                       std::span<const uint8_t> stream);

}  // namespace platform::xls
