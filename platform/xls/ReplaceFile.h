#pragma once
// Writes a whole file so that a failure never leaves a damaged one behind: the bytes go to
// a new temporary file in the same folder, which is flushed to disk and only then renamed
// over the target in one step.
#include <cstdint>
#include <span>
#include <string>

namespace platform::xls {

// Creates or replaces fileName with bytes. An existing file keeps its permission bits; a
// read-only one is not replaced. Throws SaveError (naming the file and the reason) when
// the file cannot be created or written; the temporary file is then removed and any
// existing file is left as it was.
void WriteFileReplacing(const std::string& fileName, std::span<const uint8_t> bytes);

}  // namespace platform::xls
