#pragma once
// Internal to the image file loader: what a JPEG 2000 codestream declares in
// its headers, checked against what the file can carry before the codec
// library allocates anything for it.
//
// The library builds its structures for every tile, precinct and code-block
// as it reads the headers and starts a tile, whether or not any data follows:
// a file of a few hundred bytes could make it take gigabytes. So:
// - every tile needs a tile-part of at least 14 bytes (its SOT and SOD
//   markers), and every packet (one per layer, component, resolution and
//   precinct) at least one byte: a codestream too short for its declared
//   tiles or packets is refused as damaged;
// - at most kMaxCodeBlocks code-blocks (each costs the library a few hundred
//   bytes even when empty): more is refused as a variant not read;
// - at most four components, as the reader uses.
// Coding styles come from the main header's COD and COC segments and from any
// tile-part header's. Headers are read the way the library reads them; a
// codestream whose headers cannot be followed exactly (a segment running past
// the data, a marker that is not a segment of the core coding system, no
// SOT or EOC after a tile-part) is refused as damaged, and one with a marker
// of the standard's extensions as a variant not read.
#include <cstdint>

#include "platform/image/ImageReaders.h"

namespace platform::imagefile {

inline constexpr uint64_t kMaxCodeBlocks = uint64_t{1} << 20;
inline constexpr uint32_t kMaxJpeg2000Components = 4;

// `rawCodestream`: a bare codestream rather than a JP2 file.
void CheckCodestreamStructures(const ImageSource& source, bool rawCodestream);

}  // namespace platform::imagefile
