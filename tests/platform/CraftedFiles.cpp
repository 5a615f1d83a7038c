/*
 * Builds and edits the bytes of image files for the loader tests: PNG and JPEG 2000 streams are
 * assembled field by field, while JPEG and TIFF files written by the codec libraries are patched
 * in place. PutBig appends the big-endian integers that PNG chunks and JPEG 2000 segments use, and
 * Little reads the little-endian ones of a TIFF. The patchers throw std::runtime_error when the
 * field to change is absent.
 */
#include "CraftedFiles.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace testimage {

namespace {

// Appends the low `bytes` bytes of v, most significant first: v = 0x0102 with bytes = 4 gives 00
// 00 01 02; higher bits are dropped.
void PutBig(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
    out.push_back(static_cast<uint8_t>(v >> shift));
  }
}

// Walks from the last byte down, so bytes 34 12 give 0x1234; vector::at throws std::out_of_range
// when an offset read from a short file points past its end.
uint32_t Little(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b.at(at + static_cast<size_t>(i));
  return v;
}

}  // namespace

std::vector<uint8_t> PngHeaderOnly(const PngDeclaration& png) {
  std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The length counts the data only, and the CRC-32 covers type and data but not the length, which
  // is why start is taken after the length is written.
  const auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    PutBig(out, static_cast<uint32_t>(data.size()), 4);
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBig(
        out,
        static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))),
        4);
  };
  std::vector<uint8_t> header;
  PutBig(header, png.Width, 4);
  PutBig(header, png.Height, 4);
  header.insert(header.end(),
                {png.BitDepth, png.ColourType, 0, 0, png.Interlaced ? uint8_t{1} : uint8_t{0}});
  chunk("IHDR", header);
  // Only this one row is compressed, whatever Height, BitDepth and ColourType declare, so the data
  // ends long before the declared image does.
  const std::vector<uint8_t> row(png.Width + 1, 0);  // filter byte, then the pixels
  std::vector<uint8_t> packed(compressBound(static_cast<uLong>(row.size())));
  uLongf packedSize = static_cast<uLongf>(packed.size());
  compress(packed.data(), &packedSize, row.data(), static_cast<uLong>(row.size()));
  packed.resize(packedSize);
  chunk("IDAT", packed);
  chunk("IEND", {});
  return out;
}

void PatchJpegSize(std::vector<uint8_t>& jpeg, uint16_t width, uint16_t height) {
  // Starts after SOI and looks for FF followed by a start-of-frame code C0..CF, skipping C4, C8
  // and CC, which share that range but are not frame headers. A two-byte length and a precision
  // byte follow the marker, so height lands at +5 and width at +7, big-endian; at + 9 < size keeps
  // those writes inside the vector.
  for (size_t at = 2; at + 9 < jpeg.size(); ++at) {
    const uint8_t m = jpeg[at + 1];
    if (jpeg[at] == 0xff && m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc) {
      jpeg[at + 5] = static_cast<uint8_t>(height >> 8);
      jpeg[at + 6] = static_cast<uint8_t>(height);
      jpeg[at + 7] = static_cast<uint8_t>(width >> 8);
      jpeg[at + 8] = static_cast<uint8_t>(width);
      return;
    }
  }
  throw std::runtime_error("no frame header");
}

void PatchTiffFields(std::vector<uint8_t>& tiff,
                     const std::vector<std::pair<uint16_t, uint32_t>>& fields) {
  // Offset 4 holds the first directory's offset; the directory starts with a two-byte entry count,
  // and each 12-byte entry has tag, type and count before its value at +8. Type 3 (SHORT) takes 2
  // bytes and any other type 4, low byte first: 300 as a SHORT becomes 2C 01. Pairs before a
  // missing tag have already been written when it throws.
  const size_t directory = Little(tiff, 4, 4);
  const size_t count = Little(tiff, directory, 2);
  for (const auto& [tag, value] : fields) {
    bool found = false;
    for (size_t i = 0; i < count && !found; ++i) {
      const size_t entry = directory + 2 + 12 * i;
      if (Little(tiff, entry, 2) != tag) continue;
      const int bytes = Little(tiff, entry + 2, 2) == 3 ? 2 : 4;  // SHORT or LONG
      for (int b = 0; b < bytes; ++b)
        tiff.at(entry + 8 + static_cast<size_t>(b)) = static_cast<uint8_t>(value >> (8 * b));
      found = true;
    }
    if (!found) throw std::runtime_error("no TIFF field " + std::to_string(tag));
  }
}

std::vector<uint8_t> J2kCodestream(const J2kDeclaration& j2k) {
  std::vector<uint8_t> out{0xff, 0x4f, 0xff, 0x51};  // SOC, SIZ
  PutBig(out, 41, 2);
  PutBig(out, 0, 2);  // Rsiz
  for (const uint32_t v : {j2k.Side, j2k.Side, 0u, 0u, j2k.Side, j2k.Side, 0u, 0u})
    PutBig(out, v, 4);
  PutBig(out, 1, 2);                 // one component
  out.insert(out.end(), {7, 1, 1});  // 8 bits unsigned, no subsampling
  const auto cod = [&](std::vector<uint8_t>& to, uint8_t precinct) {
    to.insert(to.end(), {0xff, 0x52});
    // Lcod of 12 counts itself and the fixed fields; with precincts, bit 0 of Scod is set and one
    // byte per resolution follows, Levels + 1 of them, each repeating the exponent in both
    // nibbles, so Precinct 7 gives 0x77.
    PutBig(to, 12 + (precinct != 0 ? j2k.Levels + 1u : 0u), 2);
    to.push_back(precinct != 0 ? 1 : 0);
    to.push_back(0);  // layer-resolution-component-position order
    PutBig(to, j2k.Layers, 2);
    to.push_back(0);                                // no colour transform
    to.insert(to.end(), {j2k.Levels, 4, 4, 0, 1});  // 64 x 64 code-blocks, reversible 5-3
    if (precinct != 0) {
      for (int r = 0; r <= j2k.Levels; ++r) to.push_back(static_cast<uint8_t>(precinct * 0x11));
    }
  };
  std::vector<uint8_t> tileHeader;
  // The main header always gets a COD: a plain one when the precinct-bearing COD goes to the
  // tile-part header or behind the extra marker, the precinct one otherwise.
  std::vector<uint8_t>& styled = j2k.PrecinctsInTilePart ? tileHeader : out;
  if (j2k.PrecinctsInTilePart || j2k.PrecinctsBehindUnknownMarker) cod(out, 0);
  if (j2k.PrecinctsBehindUnknownMarker) {
    std::vector<uint8_t> hidden;
    cod(hidden, j2k.Precinct);
    styled.insert(styled.end(), {0xff, 0x48});
    PutBig(styled, static_cast<uint32_t>(2 + hidden.size()), 2);
    styled.insert(styled.end(), hidden.begin(), hidden.end());
  } else {
    cod(styled, j2k.Precinct);
  }
  if (j2k.Capabilities) out.insert(out.end(), {0xff, 0x50, 0, 6, 0, 0, 0, 0});  // CAP, Pcap 0
  out.insert(out.end(), {0xff, 0x5c});  // QCD: no quantisation, an exponent per band
  // Lqcd counts itself, the style byte and one exponent per subband, 3 * Levels + 1 of them: 16
  // for 5 levels.
  PutBig(out, 4 + 3u * j2k.Levels, 2);
  out.push_back(0x40);
  for (int band = 0; band <= 3 * j2k.Levels; ++band) out.push_back(static_cast<uint8_t>(9 << 3));
  out.insert(out.end(), {0xff, 0x90});  // SOT
  PutBig(out, 10, 2);
  PutBig(out, 0, 2);
  // Psot spans the tile-part from its SOT marker: 12 bytes of SOT, the tile header, 2 of SOD, then
  // the packet bytes.
  PutBig(out, static_cast<uint32_t>(14 + tileHeader.size() + j2k.PacketBytes), 4);
  out.insert(out.end(), {0, 1});  // tile-part 0 of 1
  out.insert(out.end(), tileHeader.begin(), tileHeader.end());
  out.insert(out.end(), {0xff, 0x93});  // SOD
  out.insert(out.end(), j2k.PacketBytes, 0);
  out.insert(out.end(), {0xff, 0xd9});  // EOC
  return out;
}

}  // namespace testimage
