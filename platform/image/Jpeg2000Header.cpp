#include "platform/image/Jpeg2000Header.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "platform/image/BigEndian.h"
#include "platform/image/ImageErrors.h"

namespace platform::imagefile {

namespace {

constexpr std::string_view kFormat = "JPEG 2000";
constexpr uint64_t kSmallestTilePart = 14;
constexpr int kMaxLevels = 32;

constexpr uint16_t kSiz = 0xff51;
constexpr uint16_t kCod = 0xff52;
constexpr uint16_t kCoc = 0xff53;
constexpr uint16_t kSot = 0xff90;
constexpr uint16_t kSod = 0xff93;

// Where the codestream starts: at once in a raw codestream, in a JP2 file
// inside its "jp2c" box. The file's size when there is none; the library then
// refuses the file.
size_t CodestreamStart(std::span<const uint8_t> bytes, bool rawCodestream) {
  if (rawCodestream) return 0;
  size_t at = 0;
  while (bytes.size() - at >= 8) {
    uint64_t length = Big32(bytes.data() + at);
    size_t header = 8;
    if (length == 1) {  // the length follows the type, in 64 bits
      if (bytes.size() - at < 16) break;
      length = uint64_t{Big32(bytes.data() + at + 8)} << 32 | Big32(bytes.data() + at + 12);
      header = 16;
    }
    const uint8_t* type = bytes.data() + at + 4;
    if (type[0] == 'j' && type[1] == 'p' && type[2] == '2' && type[3] == 'c') return at + header;
    if (length == 0 || length < header || length > bytes.size() - at) break;
    at += static_cast<size_t>(length);
  }
  return bytes.size();
}

// ceil(a / 2^b) and floor(a / 2^b) for any a.
int64_t CeilShift(int64_t a, int b) {
  return -((-a) >> b);
}
int64_t FloorShift(int64_t a, int b) {
  return a >> b;
}
int64_t CeilDiv(int64_t a, int64_t b) {
  return (a + b - 1) / b;
}

struct Component {
  uint32_t Dx = 1;
  uint32_t Dy = 1;
};

struct Siz {
  uint32_t Width = 0, Height = 0, Left = 0, Top = 0;
  uint32_t TileWidth = 0, TileHeight = 0, TileLeft = 0, TileTop = 0;
  std::vector<Component> Components;
  uint64_t TilesAcross = 0, TilesDown = 0;
  bool Complete = false;  // components and offsets parsed and consistent
};

// A component's coding style: levels, code-block size and precinct sizes.
struct Style {
  int Levels = 0;
  int CodeBlockWidth = 6, CodeBlockHeight = 6;      // exponents of two
  std::array<uint8_t, kMaxLevels + 1> Precincts{};  // PPx in the low, PPy in the high 4 bits
};

// The styles of the main header or of one tile's headers.
struct Styles {
  std::optional<Style> Default;  // COD
  std::optional<uint16_t> Layers;
  std::map<uint32_t, Style> ByComponent;  // COC
};

class HeaderParser {
 public:
  HeaderParser(std::span<const uint8_t> bytes, size_t start) : bytes_(bytes), start_(start) {}

  // False when there is no SIZ segment with a tile grid; the library then
  // refuses the file. Sets siz.Complete when the rest of it parses too.
  bool ParseSiz(Siz& siz) {
    constexpr size_t kFixed = 38;  // Lsiz to Csiz
    if (!Fits(start_, 4 + kFixed) || Big16(At(start_)) != 0xff4f || Big16(At(start_ + 2)) != kSiz) {
      return false;
    }
    const uint8_t* p = At(start_ + 4);
    const uint16_t length = Big16(p);
    siz.Width = Big32(p + 4), siz.Height = Big32(p + 8);
    siz.Left = Big32(p + 12), siz.Top = Big32(p + 16);
    siz.TileWidth = Big32(p + 20), siz.TileHeight = Big32(p + 24);
    siz.TileLeft = Big32(p + 28), siz.TileTop = Big32(p + 32);
    if (siz.TileWidth == 0 || siz.TileHeight == 0 || siz.TileLeft >= siz.Width ||
        siz.TileTop >= siz.Height) {
      return false;
    }
    siz.TilesAcross = CeilDiv(int64_t{siz.Width} - siz.TileLeft, siz.TileWidth);
    siz.TilesDown = CeilDiv(int64_t{siz.Height} - siz.TileTop, siz.TileHeight);

    const uint16_t count = Big16(p + 36);
    if (length != kFixed + size_t{3} * count || !Fits(start_ + 4, length) || count == 0 ||
        siz.Left >= siz.Width || siz.Top >= siz.Height || siz.TileLeft > siz.Left ||
        siz.TileTop > siz.Top) {
      return true;
    }
    for (uint16_t c = 0; c < count; ++c) {
      const uint8_t* e = p + kFixed + size_t{3} * c;
      if (e[1] == 0 || e[2] == 0) return true;
      siz.Components.push_back({e[1], e[2]});
    }
    next_ = start_ + 4 + length;
    siz.Complete = true;
    return true;
  }

  // The main header's styles, up to the first SOT. The tile-parts follow.
  bool ParseMain(const Siz& siz, Styles& main) { return ParseSegments(siz, next_, main, kSot); }

  // Each tile's own styles, from the headers of its tile-parts; false where
  // one does not parse.
  bool ParseTiles(const Siz& siz, std::map<uint32_t, Styles>& tiles) {
    size_t at = next_;
    while (Fits(at, 12) && Big16(At(at)) == kSot) {
      const uint16_t length = Big16(At(at + 2));
      const uint16_t tile = Big16(At(at + 4));
      const uint32_t partLength = Big32(At(at + 6));
      if (length != 10) return false;
      size_t end = at;
      if (!ParseSegments(siz, at + 12, tiles[tile], kSod, &end)) return false;
      if (partLength == 0) break;  // the last tile-part runs to the end
      if (partLength < end - at) return false;
      at += partLength;
    }
    return true;
  }

 private:
  bool Fits(size_t at, size_t n) const { return at <= bytes_.size() && n <= bytes_.size() - at; }
  const uint8_t* At(size_t at) const { return bytes_.data() + at; }

  // Marker segments from `at` up to the marker `stop`; `stopAt` receives
  // where that marker ends.
  bool ParseSegments(const Siz& siz, size_t at, Styles& styles, uint16_t stop,
                     size_t* stopAt = nullptr) {
    while (Fits(at, 2)) {
      const uint16_t marker = Big16(At(at));
      if (marker == stop) {
        if (stopAt != nullptr) *stopAt = at + 2;
        next_ = at;
        return true;
      }
      if (!Fits(at, 4)) return false;
      const uint16_t length = Big16(At(at + 2));
      if (length < 2 || !Fits(at + 2, length)) return false;
      const uint8_t* p = At(at + 4);
      const size_t size = length - 2u;
      if (marker == kCod && !ParseCod(p, size, styles)) return false;
      if (marker == kCoc && !ParseCoc(siz, p, size, styles)) return false;
      at += 2 + size_t{length};
    }
    return false;
  }

  bool ParseCod(const uint8_t* p, size_t size, Styles& styles) {
    if (size < 5) return false;
    styles.Layers = Big16(p + 2);
    Style style;
    if (!ParseStyle(p[0] & 1, p + 5, size - 5, style)) return false;
    styles.Default = style;
    return true;
  }

  bool ParseCoc(const Siz& siz, const uint8_t* p, size_t size, Styles& styles) {
    const size_t indexBytes = siz.Components.size() < 257 ? 1 : 2;
    if (size < indexBytes + 1) return false;
    const uint32_t component = indexBytes == 1 ? p[0] : Big16(p);
    Style style;
    if (!ParseStyle(p[indexBytes] & 1, p + indexBytes + 1, size - indexBytes - 1, style)) {
      return false;
    }
    styles.ByComponent[component] = style;
    return true;
  }

  // SPcod or SPcoc: levels, code-block size, style, transform, precincts.
  static bool ParseStyle(bool precinctsGiven, const uint8_t* p, size_t size, Style& style) {
    if (size < 5 || p[0] > kMaxLevels || p[1] > 8 || p[2] > 8 || p[1] + p[2] > 8) return false;
    style.Levels = p[0];
    style.CodeBlockWidth = p[1] + 2;
    style.CodeBlockHeight = p[2] + 2;
    const size_t resolutions = static_cast<size_t>(style.Levels) + 1;
    if (!precinctsGiven) {
      style.Precincts.fill(0xff);
      return true;
    }
    if (size < 5 + resolutions) return false;
    for (size_t r = 0; r < resolutions; ++r) {
      const uint8_t pp = p[5 + r];
      if (r > 0 && ((pp & 0x0f) == 0 || (pp >> 4) == 0)) return false;
      style.Precincts[r] = pp;
    }
    return true;
  }

  std::span<const uint8_t> bytes_;
  size_t start_;
  size_t next_ = 0;
};

// Packets and code-blocks of one tile-component.
struct Counts {
  uint64_t Packets = 0;
  uint64_t CodeBlocks = 0;
};

// The number of cells of a grid of 2^size anchored at 0 that [x0, x1) meets.
int64_t Cells(int64_t x0, int64_t x1, int size) {
  return x1 > x0 ? CeilShift(x1, size) - FloorShift(x0, size) : 0;
}

Counts CountTileComponent(int64_t x0, int64_t y0, int64_t x1, int64_t y1, const Style& style,
                          uint16_t layers) {
  Counts counts;
  for (int r = 0; r <= style.Levels; ++r) {
    const int scale = style.Levels - r;
    const int ppx = style.Precincts[r] & 0x0f, ppy = style.Precincts[r] >> 4;
    const int64_t rx0 = CeilShift(x0, scale), rx1 = CeilShift(x1, scale);
    const int64_t ry0 = CeilShift(y0, scale), ry1 = CeilShift(y1, scale);
    counts.Packets += static_cast<uint64_t>(Cells(rx0, rx1, ppx) * Cells(ry0, ry1, ppy)) * layers;
    const int cbw = std::min(style.CodeBlockWidth, r == 0 ? ppx : ppx - 1);
    const int cbh = std::min(style.CodeBlockHeight, r == 0 ? ppy : ppy - 1);
    if (r == 0) {
      counts.CodeBlocks += static_cast<uint64_t>(Cells(rx0, rx1, cbw) * Cells(ry0, ry1, cbh));
      continue;
    }
    // The three detail bands of this level, each half the resolution's size.
    const int nb = scale + 1;
    for (const auto& [xob, yob] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
      const int64_t half = int64_t{1} << (nb - 1);
      const int64_t bx0 = CeilShift(x0 - xob * half, nb), bx1 = CeilShift(x1 - xob * half, nb);
      const int64_t by0 = CeilShift(y0 - yob * half, nb), by1 = CeilShift(y1 - yob * half, nb);
      counts.CodeBlocks += static_cast<uint64_t>(Cells(bx0, bx1, cbw) * Cells(by0, by1, cbh));
    }
  }
  return counts;
}

}  // namespace

void CheckCodestreamStructures(const ImageSource& source, bool rawCodestream) {
  const std::span<const uint8_t> bytes = source.Bytes;
  const size_t start = CodestreamStart(bytes, rawCodestream);
  HeaderParser parser(bytes, start);
  Siz siz;
  if (!parser.ParseSiz(siz)) return;
  const uint64_t codestreamBytes = bytes.size() - start;
  if (siz.TilesAcross * siz.TilesDown > codestreamBytes / kSmallestTilePart) {
    throw CorruptFile(source.Path, kFormat);
  }
  if (!siz.Complete) return;
  if (siz.Components.size() > kMaxJpeg2000Components) {
    throw UnsupportedVariant(source.Path, kFormat,
                             std::to_string(siz.Components.size()) + " компонентов");
  }
  CheckImageSize(source.Path, int64_t{siz.Width} - siz.Left, int64_t{siz.Height} - siz.Top);
  Styles main;
  if (!parser.ParseMain(siz, main) || !main.Default) return;
  // Tile-parts up to the first that does not parse: the library stops there.
  std::map<uint32_t, Styles> tiles;
  parser.ParseTiles(siz, tiles);

  Counts total;
  const uint64_t tileCount = siz.TilesAcross * siz.TilesDown;
  for (uint64_t t = 0; t < tileCount; ++t) {
    const auto found = tiles.find(static_cast<uint32_t>(t));
    const Styles* own = found != tiles.end() ? &found->second : nullptr;
    const int64_t p = static_cast<int64_t>(t % siz.TilesAcross);
    const int64_t q = static_cast<int64_t>(t / siz.TilesAcross);
    const int64_t tx0 = std::max<int64_t>(siz.TileLeft + p * siz.TileWidth, siz.Left);
    const int64_t ty0 = std::max<int64_t>(siz.TileTop + q * siz.TileHeight, siz.Top);
    const int64_t tx1 = std::min<int64_t>(siz.TileLeft + (p + 1) * siz.TileWidth, siz.Width);
    const int64_t ty1 = std::min<int64_t>(siz.TileTop + (q + 1) * siz.TileHeight, siz.Height);
    const uint16_t layers = own != nullptr && own->Layers ? *own->Layers : *main.Layers;
    for (uint32_t c = 0; c < siz.Components.size(); ++c) {
      const Style* style = &*main.Default;
      if (const auto it = main.ByComponent.find(c); it != main.ByComponent.end())
        style = &it->second;
      if (own != nullptr && own->Default) style = &*own->Default;
      if (own != nullptr) {
        if (const auto it = own->ByComponent.find(c); it != own->ByComponent.end()) {
          style = &it->second;
        }
      }
      const Component& k = siz.Components[c];
      const Counts counts =
          CountTileComponent(CeilDiv(tx0, k.Dx), CeilDiv(ty0, k.Dy), CeilDiv(tx1, k.Dx),
                             CeilDiv(ty1, k.Dy), *style, layers);
      total.Packets += counts.Packets;
      total.CodeBlocks += counts.CodeBlocks;
    }
    if (total.Packets > codestreamBytes) throw CorruptFile(source.Path, kFormat);
    if (total.CodeBlocks > kMaxCodeBlocks) {
      throw UnsupportedVariant(source.Path, kFormat, "более 1 048 576 кодовых блоков");
    }
  }
}

}  // namespace platform::imagefile
