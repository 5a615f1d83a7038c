#pragma once
// Test helpers: the bytes of hostile files, assembled by hand or patched from
// files the codec libraries wrote, for the tests of the loader's limits.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace testimage {

// A PNG file that declares width x height pixels of the given depth and
// colour type and holds the compressed data of only one row (of 8-bit grey
// width): a large image cut short.
struct PngDeclaration {
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint8_t BitDepth = 8;
  uint8_t ColourType = 0;  // PNG_COLOR_TYPE_*
  bool Interlaced = false;
};
std::vector<uint8_t> PngHeaderOnly(const PngDeclaration& png);

// Sets the width and height in the first frame header (SOFn) of a JPEG file.
void PatchJpegSize(std::vector<uint8_t>& jpeg, uint16_t width, uint16_t height);

// Sets SHORT or LONG fields of the first directory of a little-endian TIFF
// file, given as (tag, value) pairs; the fields must be there.
void PatchTiffFields(std::vector<uint8_t>& tiff,
                     const std::vector<std::pair<uint16_t, uint32_t>>& fields);

// A raw JPEG 2000 codestream of one grey 8-bit tile: its main header declares
// side x side pixels, `levels` wavelet levels, code-blocks of 64 x 64, the
// given layers and precincts of 2^precinct on each resolution (0: the
// default, one precinct), and its tile-part carries `packetBytes` zero bytes,
// one empty packet each. With PrecinctsInTilePart the precincts are set by a
// COD segment of the tile-part's header instead of the main header's.
struct J2kDeclaration {
  uint32_t Side = 0;
  uint8_t Levels = 5;
  uint16_t Layers = 1;
  uint8_t Precinct = 0;
  size_t PacketBytes = 0;
  bool PrecinctsInTilePart = false;
  // The header holding the precincts puts them behind an unknown marker whose
  // length covers their COD segment: a reader that skips unknown segments by
  // their length sees only the main header's plain COD.
  bool PrecinctsBehindUnknownMarker = false;
  // A capabilities segment (of the standard's extensions) in the main header.
  bool Capabilities = false;
};
std::vector<uint8_t> J2kCodestream(const J2kDeclaration& j2k);

}  // namespace testimage
