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
constexpr uint16_t kEoc = 0xffd9;

// The marker segments a header may hold in the core coding system, each
// followed by its length. The codec library skips a marker it does not know
// by searching for the next one it does, not by its length, so a header with
// any other marker could hide a coding style from these checks: it is
// refused.
bool IsCoreSegment(uint16_t marker) {
  switch (marker) {
    case kSiz:
    case kCod:
    case kCoc:
    case 0xff55:  // TLM
    case 0xff57:  // PLM
    case 0xff58:  // PLT
    case 0xff5c:  // QCD
    case 0xff5d:  // QCC
    case 0xff5e:  // RGN
    case 0xff5f:  // POC
    case 0xff60:  // PPM
    case 0xff61:  // PPT
    case 0xff63:  // CRG
    case 0xff64:  // COM
      return true;
    default:
      return false;
  }
}

// Markers of the standard's extensions (capabilities, multi-component
// transforms and the like): valid files in a variant the loader does not read.
bool IsExtensionSegment(uint16_t marker) {
  return marker == 0xff50 || marker == 0xff59 || (marker >= 0xff70 && marker <= 0xff7f);
}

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

// Reads the headers the way the codec library will; anything it cannot follow
// exactly is refused as damaged, so that nothing the library allocates for
// escapes the counts below.
class HeaderParser {
 public:
  HeaderParser(const ImageSource& source, size_t start)
      : source_(source), bytes_(source.Bytes), start_(start) {}

  void ParseSiz(Siz& siz) {
    constexpr size_t kFixed = 38;  // Lsiz to Csiz
    if (!Fits(start_, 4 + kFixed) || Big16(At(start_)) != 0xff4f || Big16(At(start_ + 2)) != kSiz) {
      Fail();
    }
    const uint8_t* p = At(start_ + 4);
    const uint16_t length = Big16(p);
    siz.Width = Big32(p + 4), siz.Height = Big32(p + 8);
    siz.Left = Big32(p + 12), siz.Top = Big32(p + 16);
    siz.TileWidth = Big32(p + 20), siz.TileHeight = Big32(p + 24);
    siz.TileLeft = Big32(p + 28), siz.TileTop = Big32(p + 32);
    const uint16_t count = Big16(p + 36);
    if (siz.TileWidth == 0 || siz.TileHeight == 0 || siz.Left >= siz.Width ||
        siz.Top >= siz.Height || siz.TileLeft > siz.Left || siz.TileTop > siz.Top ||
        length != kFixed + size_t{3} * count || !Fits(start_ + 4, length) || count == 0) {
      Fail();
    }
    siz.TilesAcross = CeilDiv(int64_t{siz.Width} - siz.TileLeft, siz.TileWidth);
    siz.TilesDown = CeilDiv(int64_t{siz.Height} - siz.TileTop, siz.TileHeight);
    for (uint16_t c = 0; c < count; ++c) {
      const uint8_t* e = p + kFixed + size_t{3} * c;
      if (e[1] == 0 || e[2] == 0) Fail();
      siz.Components.push_back({e[1], e[2]});
    }
    next_ = start_ + 4 + length;
  }

  // The main header's styles, up to the first SOT. The tile-parts follow.
  void ParseMain(const Siz& siz, Styles& main) {
    next_ = ParseSegments(siz, next_, main, kSot);
    if (!main.Default) Fail();
  }

  // Each tile's own styles, from the headers of its tile-parts, up to the end
  // of the codestream or of the bytes there are.
  void ParseTiles(const Siz& siz, std::map<uint32_t, Styles>& tiles) {
    size_t at = next_;
    while (Fits(at, 2) && Big16(At(at)) != kEoc) {
      if (Big16(At(at)) != kSot) Fail();
      if (!Fits(at, 12)) return;  // cut short: the library refuses it
      const uint16_t length = Big16(At(at + 2));
      const uint16_t tile = Big16(At(at + 4));
      const uint32_t partLength = Big32(At(at + 6));
      if (length != 10) Fail();
      const size_t end = ParseSegments(siz, at + 12, tiles[tile], kSod) + 2;
      if (partLength == 0) return;  // the last tile-part runs to the end
      if (partLength < end - at) Fail();
      at += partLength;
    }
  }

 private:
  [[noreturn]] void Fail() const { throw CorruptFile(source_.Path, kFormat); }
  bool Fits(size_t at, size_t n) const { return at <= bytes_.size() && n <= bytes_.size() - at; }
  const uint8_t* At(size_t at) const { return bytes_.data() + at; }

  // Marker segments from `at` up to the marker `stop`; returns where that
  // marker starts.
  size_t ParseSegments(const Siz& siz, size_t at, Styles& styles, uint16_t stop) {
    while (Fits(at, 2)) {
      const uint16_t marker = Big16(At(at));
      if (marker == stop) return at;
      if (IsExtensionSegment(marker)) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        throw UnsupportedVariant(source_.Path, kFormat,
                                 std::string("маркер FF") + kHex[(marker >> 4) & 15] +
                                     kHex[marker & 15]);
      }
      if (!IsCoreSegment(marker) || !Fits(at, 4)) Fail();
      const uint16_t length = Big16(At(at + 2));
      if (length < 2 || !Fits(at + 2, length)) Fail();
      const uint8_t* p = At(at + 4);
      const size_t size = length - 2u;
      if (marker == kCod) ParseCod(p, size, styles);
      if (marker == kCoc) ParseCoc(siz, p, size, styles);
      at += 2 + size_t{length};
    }
    Fail();
  }

  void ParseCod(const uint8_t* p, size_t size, Styles& styles) {
    if (size < 5) Fail();
    styles.Layers = Big16(p + 2);
    Style style;
    ParseStyle(p[0] & 1, p + 5, size - 5, style);
    styles.Default = style;
  }

  void ParseCoc(const Siz& siz, const uint8_t* p, size_t size, Styles& styles) {
    const size_t indexBytes = siz.Components.size() < 257 ? 1 : 2;
    if (size < indexBytes + 1) Fail();
    const uint32_t component = indexBytes == 1 ? p[0] : Big16(p);
    Style style;
    ParseStyle(p[indexBytes] & 1, p + indexBytes + 1, size - indexBytes - 1, style);
    styles.ByComponent[component] = style;
  }

  // SPcod or SPcoc: levels, code-block size, style, transform, precincts.
  void ParseStyle(bool precinctsGiven, const uint8_t* p, size_t size, Style& style) const {
    if (size < 5 || p[0] > kMaxLevels || p[1] > 8 || p[2] > 8 || p[1] + p[2] > 8) Fail();
    style.Levels = p[0];
    style.CodeBlockWidth = p[1] + 2;
    style.CodeBlockHeight = p[2] + 2;
    const size_t resolutions = static_cast<size_t>(style.Levels) + 1;
    if (!precinctsGiven) {
      style.Precincts.fill(0xff);
      return;
    }
    if (size < 5 + resolutions) Fail();
    for (size_t r = 0; r < resolutions; ++r) {
      const uint8_t pp = p[5 + r];
      if (r > 0 && ((pp & 0x0f) == 0 || (pp >> 4) == 0)) Fail();
      style.Precincts[r] = pp;
    }
  }

  const ImageSource& source_;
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
  HeaderParser parser(source, start);
  Siz siz;
  parser.ParseSiz(siz);
  const uint64_t codestreamBytes = bytes.size() - start;
  const uint64_t tileCount = siz.TilesAcross * siz.TilesDown;
  if (tileCount > codestreamBytes / kSmallestTilePart) {
    throw CorruptFile(source.Path, kFormat);
  }
  if (siz.Components.size() > kMaxJpeg2000Components) {
    throw UnsupportedVariant(source.Path, kFormat,
                             std::to_string(siz.Components.size()) + " компонентов");
  }
  CheckImageSize(source.Path, int64_t{siz.Width} - siz.Left, int64_t{siz.Height} - siz.Top);
  Styles main;
  parser.ParseMain(siz, main);
  std::map<uint32_t, Styles> tiles;
  parser.ParseTiles(siz, tiles);

  Counts total;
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
      throw UnsupportedVariant(source.Path, kFormat,
                               "более " + GroupedDigits(kMaxCodeBlocks) + " кодовых блоков");
    }
  }
}

}  // namespace platform::imagefile
