#pragma once
// Writes a whole file so that a failure never leaves a damaged one behind: the bytes go to
// a new temporary file in the same folder, which is flushed to disk and only then renamed
// over the target in one step.
#include <cstdint>
#include <span>
#include <string>

namespace platform::xls {

// Creates or replaces fileName with bytes. A symbolic link is followed: the file it leads
// to gets the bytes and the link stays. A replaced file keeps its owner (where the system
// allows) and its permission bits. A file without write permission is not replaced, even
// by the superuser. A writable file in a folder that takes no new file is rewritten in
// place, once room for all the bytes has been reserved. Throws SaveError (naming the file
// and the reason) when the file cannot be created or written; the temporary file is then
// removed and any existing file is left as it was (short of a device failing midway
// through a rewrite in place).
void WriteFileReplacing(const std::string& fileName, std::span<const uint8_t> bytes);

}  // namespace platform::xls
