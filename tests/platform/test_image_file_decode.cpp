// Every format and variant the loader reads, decoded from files written by
// the codec libraries (BMP from its header fields), compared pixel by pixel:
// exactly for the lossless formats, within a small tolerance for JPEG.
#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
//
#include <jpeglib.h>

#include "ImageWriters.h"
#include "platform/image/ImageFile.h"

namespace {

using platform::Bgr;
using platform::Bitmap;
using testimage::TempDir;

// Calls colour once per pixel, row by row, and stores each result with SetPixel; most expected
// pictures below are built this way.
Bitmap Make(int32_t w, int32_t h, const std::function<Bgr(int32_t, int32_t)>& colour) {
  Bitmap b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.SetPixel(x, y, colour(x, y));
  return b;
}

Bgr Grey(int v) {
  return Bgr{uint8_t(v), uint8_t(v), uint8_t(v)};
}

// The reference picture: every pixel different, every byte value range used.
uint8_t GreyAt(int32_t x, int32_t y) {
  // Example: (2, 1) gives 74 + 59 = 133, the value later declared transparent in
  // GreyTransparentValue.
  return uint8_t((x * 37 + y * 59) & 255);
}
// Fields are in Bgr order (blue, green, red), so (0, 0) gives blue 0, green 5, red 200; the
// offsets keep the three channels apart even at the origin.
Bgr ColourAt(int32_t x, int32_t y) {
  return Bgr{uint8_t((x * 53 + y * 17) & 255), uint8_t((x * 29 + y * 71 + 5) & 255),
             uint8_t((x * 97 + y * 13 + 200) & 255)};
}

// Alpha by column: opaque, transparent, 20 % (over black, which gives 204 on white).
uint8_t AlphaAt(int32_t x) {
  // Columns cycle through alpha 255, 0, 51 as x % 3 runs 0, 1, 2; 51 / 255 is exactly 0.2.
  return std::array<uint8_t, 3>{255, 0, 51}[x % 3];
}
Bgr OverWhite(Bgr c, int32_t x) {
  // Expected composite: opaque columns keep the colour, alpha 0 columns give white whatever colour
  // is stored, and alpha 51 columns always give 204 because Ink stores black there: 0 * 0.2 + 255
  // * 0.8 = 204.
  return AlphaAt(x) == 255 ? c : AlphaAt(x) == 0 ? platform::kWhite : Grey(204);
}
uint8_t Ink(uint8_t v, int32_t x) {
  // Forces black under the 20 % alpha so the composite is one known grey; under alpha 0 the real
  // colour is kept, so the case also checks that fully transparent colour is thrown away.
  return AlphaAt(x) == 51 ? 0 : v;
}

// 16-bit samples around v * 257: + 128 still rounds to v, + 129 to v + 1.
uint16_t Wide(uint8_t v, int32_t x) {
  // v % 255 turns 255 into 0, so adding 129 cannot pass 65535 (255 * 257 already is 65535).
  // Example: v = 10 gives 2570, 2698, 2699 for columns 0, 1, 2, which are 10, 10.498 and 10.502
  // times 257.
  return uint16_t((v % 255) * 257 + std::array<int, 3>{0, 128, 129}[x % 3]);
}
uint8_t Narrowed(uint8_t v, int32_t x) {
  // Expected 8-bit value after a rounding narrow: only columns with x % 3 == 2 round up, so v = 10
  // expects 10, 10, 11, and v = 255 expects 0, 0, 1 because Wide wrapped it to 0.
  return uint8_t(v % 255 + (x % 3 == 2 ? 1 : 0));
}

// Interleaved samples of a w x h image, `sample(x, y, channel)` each.
std::vector<uint16_t> SamplesOf(int32_t w, int32_t h, int channels,
                                const std::function<uint16_t(int32_t, int32_t, int)>& sample) {
  // Row-major with the channel innermost; with 3 channels the samples of pixel (1, 0) sit at
  // indices 3 to 5.
  std::vector<uint16_t> s;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c) s.push_back(sample(x, y, c));
  return s;
}
uint8_t Rgb(Bgr c, int channel) {
  // Channel 0, 1, 2 is red, green, blue as the file samples are laid out, the reverse of Bgr's
  // field order.
  return channel == 0 ? c.Red : channel == 1 ? c.Green : c.Blue;
}

// One suite parameter: Name becomes the test name suffix, so it must be unique and use only
// letters, digits or underscores; Write creates the file at the path it is given; Tolerance is the
// largest allowed absolute difference of any byte, zero for lossless formats.
struct DecodeCase {
  std::string Name;
  std::string FileName;
  std::function<void(const std::string& path)> Write;
  Bitmap Expected;
  int Tolerance = 0;
};

constexpr int32_t W = 7, H = 5;  // odd width: padded BMP rows, partial bytes

std::vector<DecodeCase> PngCases() {
  using testimage::PngImage;
  std::vector<DecodeCase> cases;
  // png is captured by value, so each Write closure keeps its own samples after PngCases returns;
  // every PNG case writes image.png.
  const auto add = [&](std::string name, PngImage png, Bitmap expected) {
    cases.push_back({"Png" + name, "image.png",
                     [png](const std::string& p) { testimage::WritePng(p, png); }, expected});
  };
  for (int depth : {1, 2, 4}) {
    // Depths 1, 2 and 4 give 2, 4 and 16 levels.
    const int levels = 1 << depth;
    add("Grey" + std::to_string(depth),
        PngImage{
            W, H, PNG_COLOR_TYPE_GRAY, depth,
            SamplesOf(W, H, 1, [&](int32_t x, int32_t y, int) { return (x + 3 * y) % levels; })},
        Make(W, H, [&](int32_t x, int32_t y) {
          // Grey expands as value * 255 / (levels - 1): at depth 2 value 2 gives 170, at depth 4
          // value 5 gives 85, at depth 1 value 1 gives 255.
          return Grey((x + 3 * y) % levels * 255 / (levels - 1));
        }));
    std::vector<uint8_t> palette;
    for (int i = 0; i < levels; ++i)
      palette.insert(palette.end(), {uint8_t(i * 10), uint8_t(200 - i), uint8_t(i * 3 + 1)});
    add("Palette" + std::to_string(depth),
        PngImage{
            W, H, PNG_COLOR_TYPE_PALETTE, depth,
            SamplesOf(W, H, 1, [&](int32_t x, int32_t y, int) { return (x + 2 * y) % levels; }),
            palette},
        Make(W, H, [&](int32_t x, int32_t y) {
          const int i = (x + 2 * y) % levels;
          // The palette triple reversed into Bgr order: index 2 is red 20, green 198, blue 7.
          return Bgr{uint8_t(i * 3 + 1), uint8_t(200 - i), uint8_t(i * 10)};
        }));
  }
  add("Grey8",
      PngImage{W, H, PNG_COLOR_TYPE_GRAY, 8,
               SamplesOf(W, H, 1, [](int32_t x, int32_t y, int) { return GreyAt(x, y); })},
      Make(W, H, [](int32_t x, int32_t y) { return Grey(GreyAt(x, y)); }));
  // Samples sit either side of half a step, so the case checks that 16-bit greys are rounded, not
  // truncated, to 8 bits.
  add("Grey16",
      PngImage{W, H, PNG_COLOR_TYPE_GRAY, 16,
               SamplesOf(W, H, 1, [](int32_t x, int32_t y, int) { return Wide(GreyAt(x, y), x); })},
      Make(W, H, [](int32_t x, int32_t y) { return Grey(Narrowed(GreyAt(x, y), x)); }));
  add("GreyAlpha8",
      PngImage{W, H, PNG_COLOR_TYPE_GRAY_ALPHA, 8,
               SamplesOf(W, H, 2,
                         [](int32_t x, int32_t y, int c) {
                           return c == 0 ? Ink(GreyAt(x, y), x) : AlphaAt(x);
                         })},
      Make(W, H, [](int32_t x, int32_t y) { return OverWhite(Grey(GreyAt(x, y)), x); }));
  add("GreyAlpha16",
      PngImage{W, H, PNG_COLOR_TYPE_GRAY_ALPHA, 16,
               SamplesOf(W, H, 2,
                         [](int32_t x, int32_t y, int c) {
                           // Multiplying by 257 maps 8-bit values exactly onto 16 bits (51 becomes
                           // 13107), so the expected picture equals the 8-bit case.
                           return (c == 0 ? Ink(GreyAt(x, y), x) : AlphaAt(x)) * 257;
                         })},
      Make(W, H, [](int32_t x, int32_t y) { return OverWhite(Grey(GreyAt(x, y)), x); }));
  add("Rgb8",
      PngImage{
          W, H, PNG_COLOR_TYPE_RGB, 8,
          SamplesOf(W, H, 3, [](int32_t x, int32_t y, int c) { return Rgb(ColourAt(x, y), c); })},
      Make(W, H, ColourAt));
  add("Rgb16",
      PngImage{
          W, H, PNG_COLOR_TYPE_RGB, 16,
          SamplesOf(W, H, 3,
                    [](int32_t x, int32_t y, int c) { return Wide(Rgb(ColourAt(x, y), c), x); })},
      Make(W, H, [](int32_t x, int32_t y) {
        const Bgr c = ColourAt(x, y);
        return Bgr{Narrowed(c.Blue, x), Narrowed(c.Green, x), Narrowed(c.Red, x)};
      }));
  add("Rgba8",
      PngImage{W, H, PNG_COLOR_TYPE_RGBA, 8,
               SamplesOf(W, H, 4,
                         [](int32_t x, int32_t y, int c) {
                           return c == 3 ? AlphaAt(x) : Ink(Rgb(ColourAt(x, y), c), x);
                         })},
      Make(W, H, [](int32_t x, int32_t y) { return OverWhite(ColourAt(x, y), x); }));
  add("Rgba16",
      PngImage{W, H, PNG_COLOR_TYPE_RGBA, 16,
               SamplesOf(W, H, 4,
                         [](int32_t x, int32_t y, int c) {
                           return (c == 3 ? AlphaAt(x) : Ink(Rgb(ColourAt(x, y), c), x)) * 257;
                         })},
      Make(W, H, [](int32_t x, int32_t y) { return OverWhite(ColourAt(x, y), x); }));
  // The index equals x % 3, so the tRNS alphas 255, 0, 51 line up with AlphaAt: index 0 is opaque
  // RGB(10, 20, 30), index 1 is transparent, index 2 is black at 20 %.
  add("Palette8Transparent",
      PngImage{W,
               H,
               PNG_COLOR_TYPE_PALETTE,
               8,
               SamplesOf(W, H, 1, [](int32_t x, int32_t, int) { return x % 3; }),
               {10, 20, 30, 40, 50, 60, 0, 0, 0},
               {255, 0, 51}},
      Make(W, H, [](int32_t x, int32_t) {
        // Only opaque columns show their colour, so only palette entry 0 appears, as Bgr{30, 20,
        // 10}; entry 1 never shows because its alpha is 0.
        return OverWhite(Bgr{30, 20, 10}, x);
      }));
  // Grey 133 is declared transparent; in the 7 x 5 picture only pixel (2, 1) has that value, so
  // exactly that pixel turns white.
  add("GreyTransparentValue",
      PngImage{
          .Width = W,
          .Height = H,
          .ColourType = PNG_COLOR_TYPE_GRAY,
          .Samples = SamplesOf(W, H, 1, [](int32_t x, int32_t y, int) { return GreyAt(x, y); }),
          .TransparentGrey = GreyAt(2, 1)},
      Make(W, H, [](int32_t x, int32_t y) {
        return GreyAt(x, y) == GreyAt(2, 1) ? platform::kWhite : Grey(GreyAt(x, y));
      }));
  const int32_t iw = 13, ih = 11;  // enough rows and columns for every Adam7 pass
  // Adam7 stores the pixels in seven passes; the decoded result must equal the plain picture, with
  // no interlacing visible.
  add("Rgb8Interlaced",
      PngImage{.Width = iw,
               .Height = ih,
               .ColourType = PNG_COLOR_TYPE_RGB,
               .Samples = SamplesOf(
                   iw, ih, 3, [](int32_t x, int32_t y, int c) { return Rgb(ColourAt(x, y), c); }),
               .Interlaced = true},
      Make(iw, ih, ColourAt));
  add("Grey16Interlaced",
      PngImage{.Width = iw,
               .Height = ih,
               .ColourType = PNG_COLOR_TYPE_GRAY,
               .BitDepth = 16,
               .Samples = SamplesOf(
                   iw, ih, 1, [](int32_t x, int32_t y, int) { return Wide(GreyAt(x, y), x); }),
               .Interlaced = true},
      Make(iw, ih, [](int32_t x, int32_t y) { return Grey(Narrowed(GreyAt(x, y), x)); }));
  return cases;
}

// JPEG: 8 x 8 blocks of one colour survive quality 100 within a unit or two.
Bgr BlockColour(int32_t x, int32_t y) {
  // Fields are Bgr, so the first entry is red 200, green 90, blue 20.
  static const std::array<Bgr, 4> colours{Bgr{20, 90, 200}, Bgr{250, 250, 250}, Bgr{0, 0, 0},
                                          Bgr{128, 60, 30}};
  return colours[(x / 8 + 2 * (y / 8)) % 4];
}

std::vector<DecodeCase> JpegCases() {
  using testimage::JpegImage;
  std::vector<DecodeCase> cases;
  const auto add = [&](std::string name, JpegImage jpeg, Bitmap expected) {
    // Every JPEG case allows 3 per byte.
    cases.push_back({"Jpeg" + name, "image.jpg",
                     [jpeg](const std::string& p) { testimage::WriteJpeg(p, jpeg); }, expected, 3});
  };
  // Both sizes are multiples of 8, so each colour fills whole 8 x 8 DCT blocks; the block indices
  // are 0, 1, 2 across the top band and 2, 3, 0 across the bottom.
  const int32_t w = 24, h = 16;
  std::vector<uint8_t> rgb, grey, cmyk;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const Bgr c = BlockColour(x, y);
      rgb.insert(rgb.end(), {c.Red, c.Green, c.Blue});
      // The grey picture reuses the green channel: 90, 250, 0 and 60 by block.
      grey.push_back(c.Green);
      // Inverted inks as Adobe writes them: cyan, white, black at 40 %, pure black.
      static const std::array<std::array<uint8_t, 4>, 4> inks{
          {{0, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 153}, {255, 255, 255, 0}}};
      // Same block index as BlockColour, but the CMYK picture has its own colours, listed in the
      // expected table of AdobeCmyk.
      const auto& ink = inks[(x / 8 + 2 * (y / 8)) % 4];
      cmyk.insert(cmyk.end(), ink.begin(), ink.end());
    }
  }
  add("Colour", JpegImage{w, h, 3, JCS_RGB, rgb}, Make(w, h, BlockColour));
  add("ColourProgressive", JpegImage{w, h, 3, JCS_RGB, rgb, true}, Make(w, h, BlockColour));
  add("Grey", JpegImage{w, h, 1, JCS_GRAYSCALE, grey},
      Make(w, h, [](int32_t x, int32_t y) { return Grey(BlockColour(x, y).Green); }));
  add("GreyProgressive", JpegImage{w, h, 1, JCS_GRAYSCALE, grey, true},
      Make(w, h, [](int32_t x, int32_t y) { return Grey(BlockColour(x, y).Green); }));
  add("AdobeCmyk", JpegImage{w, h, 4, JCS_CMYK, cmyk}, Make(w, h, [](int32_t x, int32_t y) {
        // An inverted ink of 0 means full ink: full cyan gives Bgr{255, 255, 0}; K stored as 153
        // leaves 102 / 255 = 40 % black, grey 153; K stored as 0 is black.
        static const std::array<Bgr, 4> rgb{Bgr{255, 255, 0}, platform::kWhite, Grey(153),
                                            platform::kBlack};
        return rgb[(x / 8 + 2 * (y / 8)) % 4];
      }));
  return cases;
}

std::vector<DecodeCase> Jpeg2000Cases() {
  using testimage::J2kImage;
  std::vector<DecodeCase> cases;
  const auto add = [&](std::string name, J2kImage j2k, Bitmap expected) {
    // JPEG 2000 names carry no prefix; the extension follows RawCodestream: .j2k for a bare
    // codestream, .jp2 otherwise.
    cases.push_back({name, j2k.RawCodestream ? "image.j2k" : "image.jp2",
                     [j2k](const std::string& p) { testimage::WriteJpeg2000(p, j2k); }, expected});
  };
  // One component plane of W x H int32 values, row-major; components are passed as separate
  // planes, not interleaved.
  const auto plane = [](const std::function<int32_t(int32_t, int32_t)>& f) {
    std::vector<int32_t> v;
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) v.push_back(f(x, y));
    return v;
  };
  const auto channel = [&](int c) {
    return plane([c](int32_t x, int32_t y) { return Rgb(ColourAt(x, y), c); });
  };
  const auto inked = [&](int c) {
    return plane([c](int32_t x, int32_t y) { return Ink(Rgb(ColourAt(x, y), c), x); });
  };
  const auto alpha = plane([](int32_t x, int32_t) { return AlphaAt(x); });
  add("Jp2Rgb", J2kImage{W, H, 8, false, {channel(0), channel(1), channel(2)}},
      Make(W, H, ColourAt));
  add("Jp2RgbaDeclaredAlpha", J2kImage{W, H, 8, false, {inked(0), inked(1), inked(2), alpha}, 3},
      Make(W, H, [](int32_t x, int32_t y) { return OverWhite(ColourAt(x, y), x); }));
  add("J2kGrey",
      J2kImage{.Width = W, .Height = H, .Components = {plane(GreyAt)}, .RawCodestream = true},
      Make(W, H, [](int32_t x, int32_t y) { return Grey(GreyAt(x, y)); }));
  add("J2kGreyAlpha",
      J2kImage{
          .Width = W,
          .Height = H,
          .Components = {plane([](int32_t x, int32_t y) { return Ink(GreyAt(x, y), x); }), alpha},
          .RawCodestream = true},
      Make(W, H, [](int32_t x, int32_t y) { return OverWhite(Grey(GreyAt(x, y)), x); }));
  add("Jp2Grey16",
      J2kImage{
          W, H, 16, false, {plane([](int32_t x, int32_t y) { return Wide(GreyAt(x, y), x); })}},
      Make(W, H, [](int32_t x, int32_t y) { return Grey(Narrowed(GreyAt(x, y), x)); }));
  // Signed 8-bit samples run from -128 to 127; the expected picture is GreyAt itself, so the
  // loader must add 128 back.
  add("Jp2GreySigned",
      J2kImage{W, H, 8, true, {plane([](int32_t x, int32_t y) { return GreyAt(x, y) - 128; })}},
      Make(W, H, [](int32_t x, int32_t y) { return Grey(GreyAt(x, y)); }));
  // 12 bits: 2047 and 2048 lie either side of 127.5 after scaling to 255.
  add("Jp2Grey12", J2kImage{W, H, 12, false, {plane([](int32_t x, int32_t) {
                              // With W = 7 the columns read 0, 2047, 2048, 4095, 0, 2047, 2048.
                              return std::array{0, 2047, 2048, 4095}[x % 4];
                            })}},
      Make(W, H, [](int32_t x, int32_t) {
        return Grey(std::array{0, 127, 128, 255}[x % 4]);
      }));
  return cases;
}

std::vector<DecodeCase> TiffCases() {
  using testimage::TiffImage;
  std::vector<DecodeCase> cases;
  const auto add = [&](std::string name, TiffImage tiff, Bitmap expected) {
    // TIFF names get the Tiff prefix; every case writes image.tif.
    cases.push_back({"Tiff" + name, "image.tif",
                     [tiff](const std::string& p) { testimage::WriteTiff(p, tiff); }, expected});
  };
  const uint32_t tw = 20, th = 18;  // 16 x 16 tiles: four, three of them partly outside
  // Shared by the strip, white-is-zero and both palette cases; the palette cases read each grey as
  // a colormap index.
  const auto grey8 = SamplesOf(W, H, 1, [](int32_t x, int32_t y, int) { return GreyAt(x, y); });
  const auto rgb8 = [](int32_t w, int32_t h) {
    return SamplesOf(w, h, 3, [](int32_t x, int32_t y, int c) { return Rgb(ColourAt(x, y), c); });
  };
  const auto greyImage = Make(W, H, [](int32_t x, int32_t y) { return Grey(GreyAt(x, y)); });
  // Same narrowing as the PNG Rgb16 case, each channel by its column, fields in Bgr order.
  const auto narrowed = [](int32_t x, int32_t y) {
    const Bgr c = ColourAt(x, y);
    return Bgr{Narrowed(c.Blue, x), Narrowed(c.Green, x), Narrowed(c.Red, x)};
  };
  // Two rows per strip over five rows gives strips of 2, 2 and 1 rows, so the last strip is short.
  add("Grey8Strips", TiffImage{.Width = W, .Height = H, .RowsPerStrip = 2, .Samples = grey8},
      greyImage);
  add("Grey16Lzw",
      TiffImage{.Width = W,
                .Height = H,
                .BitsPerSample = 16,
                .Compression = COMPRESSION_LZW,
                .Samples = SamplesOf(
                    W, H, 1, [](int32_t x, int32_t y, int) { return Wide(GreyAt(x, y), x); })},
      Make(W, H, [](int32_t x, int32_t y) { return Grey(Narrowed(GreyAt(x, y), x)); }));
  // MinIsWhite inverts the stored grey: 133 shows as 122.
  add("WhiteIsZero",
      TiffImage{.Width = W, .Height = H, .Photometric = PHOTOMETRIC_MINISWHITE, .Samples = grey8},
      Make(W, H, [](int32_t x, int32_t y) { return Grey(255 - GreyAt(x, y)); }));
  // Tiles cover 32 x 32, so the right and bottom tiles must be clipped to the 20 x 18 picture.
  add("Rgb8Tiles",
      TiffImage{.Width = tw,
                .Height = th,
                .SamplesPerPixel = 3,
                .Photometric = PHOTOMETRIC_RGB,
                .TileSide = 16,
                .Samples = rgb8(tw, th)},
      Make(tw, th, ColourAt));
  // Each colour sits in its own plane, cut into strips of 3 and 2 rows per plane.
  add("Rgb8PlanesStrips",
      TiffImage{.Width = W,
                .Height = H,
                .SamplesPerPixel = 3,
                .Photometric = PHOTOMETRIC_RGB,
                .SeparatePlanes = true,
                .RowsPerStrip = 3,
                .Samples = rgb8(W, H)},
      Make(W, H, ColourAt));
  // Combines 16-bit rounding, separate planes, partial tiles and Deflate in one file.
  add("Rgb16PlanesTilesDeflate",
      TiffImage{.Width = tw,
                .Height = th,
                .BitsPerSample = 16,
                .SamplesPerPixel = 3,
                .Photometric = PHOTOMETRIC_RGB,
                .SeparatePlanes = true,
                .Compression = COMPRESSION_ADOBE_DEFLATE,
                .TileSide = 16,
                .Samples = SamplesOf(
                    tw, th, 3,
                    [](int32_t x, int32_t y, int c) { return Wide(Rgb(ColourAt(x, y), c), x); })},
      Make(tw, th, narrowed));
  std::vector<uint16_t> map(3 * 256), map8(3 * 256);
  for (int i = 0; i < 256; ++i) {
    // The colormap holds all reds, then all greens, then all blues, 256 each: red i, green 255 -
    // i, blue i / 2.
    map8[i] = uint16_t(i), map8[256 + i] = uint16_t(255 - i), map8[512 + i] = uint16_t(i / 2);
    // map holds the same colours scaled to 16 bits by 257; map8 keeps them in 0 to 255.
    map[i] = map8[i] * 257, map[256 + i] = map8[256 + i] * 257, map[512 + i] = map8[512 + i] * 257;
  }
  const auto paletteImage = Make(W, H, [](int32_t x, int32_t y) {
    const int i = GreyAt(x, y);
    // Example: index 133 gives red 133, green 122, blue 66.
    return Bgr{uint8_t(i / 2), uint8_t(255 - i), uint8_t(i)};
  });
  add("Palette8",
      TiffImage{.Width = W,
                .Height = H,
                .Photometric = PHOTOMETRIC_PALETTE,
                .Colormap = map,
                .Samples = grey8},
      paletteImage);
  // Same expected picture as Palette8, so a colormap whose entries all stay within 0 to 255 must
  // be read as unscaled 8-bit colours.
  add("Palette8UnscaledMap",
      TiffImage{.Width = W,
                .Height = H,
                .Photometric = PHOTOMETRIC_PALETTE,
                .Colormap = map8,
                .Samples = grey8},
      paletteImage);
  // Straight alpha: colour samples are not premultiplied, so OverWhite gives the expected picture.
  add("RgbaUnassociated",
      TiffImage{.Width = W,
                .Height = H,
                .SamplesPerPixel = 4,
                .Photometric = PHOTOMETRIC_RGB,
                .ExtraSamples = {EXTRASAMPLE_UNASSALPHA},
                .Samples = SamplesOf(W, H, 4,
                                     [](int32_t x, int32_t y, int c) {
                                       return c == 3 ? AlphaAt(x) : Ink(Rgb(ColourAt(x, y), c), x);
                                     })},
      Make(W, H, [](int32_t x, int32_t y) { return OverWhite(ColourAt(x, y), x); }));
  // Premultiplied: transparent pixels hold 0, so they too become white.
  add("GreyAlphaAssociated",
      TiffImage{.Width = W,
                .Height = H,
                .SamplesPerPixel = 2,
                .ExtraSamples = {EXTRASAMPLE_ASSOCALPHA},
                .Samples = SamplesOf(W, H, 2,
                                     [](int32_t x, int32_t y, int c) {
                                       // Under alpha 51 Ink stores 0, which is also the
                                       // premultiplied value of black; under alpha 255 the grey is
                                       // stored whole.
                                       return c == 1            ? AlphaAt(x)
                                              : AlphaAt(x) == 0 ? 0
                                                                : Ink(GreyAt(x, y), x);
                                     })},
      Make(W, H, [](int32_t x, int32_t y) { return OverWhite(Grey(GreyAt(x, y)), x); }));
  return cases;
}

// BMP rows as stored: padded to four bytes, the bottom row first unless the
// height is negative.
std::vector<DecodeCase> BmpCases() {
  using testimage::BmpImage;
  std::vector<DecodeCase> cases;
  // Bytes come from BmpBytes and are written unchanged; names get the Bmp prefix.
  const auto add = [&](std::string name, BmpImage bmp, Bitmap expected) {
    cases.push_back(
        {"Bmp" + name, "image.bmp",
         [bmp](const std::string& p) { testimage::WriteBytes(p, testimage::BmpBytes(bmp)); },
         expected});
  };
  // Bgr fields, so a is blue 1, green 2, red 3, the same byte order a 24-bit BMP row uses.
  const Bgr a{1, 2, 3}, b{4, 5, 6}, c{7, 8, 9}, d{10, 11, 12}, e{13, 14, 15}, f{16, 17, 18};
  Bitmap rows2x3(3, 2);  // top row a b c, bottom row d e f
  for (int x = 0; x < 3; ++x) {
    rows2x3.SetPixel(x, 0, std::array{a, b, c}[x]);
    rows2x3.SetPixel(x, 1, std::array{d, e, f}[x]);
  }
  // Three 3-byte pixels make 9 bytes, padded with 3 zeros to 12; the first stored row, bytes 10 to
  // 18, is the bottom row d e f.
  add("24BottomUp",
      BmpImage{.Width = 3, .Height = 2, .BitCount = 24, .Rows = {10, 11, 12, 13, 14, 15, 16, 17,
                                                                 18, 0,  0,  0,  1,  2,  3,  4,
                                                                 5,  6,  7,  8,  9,  0,  0,  0}},
      rows2x3);
  // A negative height stores the top row first, so a b c comes first.
  add("24TopDown",
      BmpImage{.Width = 3, .Height = -2, .BitCount = 24, .Rows = {1,  2,  3,  4,  5,  6,  7,  8,
                                                                  9,  0,  0,  0,  10, 11, 12, 13,
                                                                  14, 15, 16, 17, 18, 0,  0,  0}},
      rows2x3);
  // The fourth byte of each pixel holds 99, 0, 255, 1, 2, 3 and the expected picture ignores it,
  // so without bitfields it is read as neither alpha nor colour; 12-byte rows need no padding.
  add("32Rgb",
      BmpImage{.Width = 3, .Height = -2, .BitCount = 32, .Rows = {1,  2,  3,  99,  4,  5,  6,  0,
                                                                  7,  8,  9,  255, 10, 11, 12, 1,
                                                                  13, 14, 15, 2,   16, 17, 18, 3}},
      rows2x3);
  // 10 bits per colour, scaled by 255 / 1023 and rounded: red 1023, green 512
  // (127.6), blue 0; then red 0, green 1 (0.25), blue 1020 (254.25).
  add("32BitFields101010",
      BmpImage{.Width = 2,
               .Height = 1,
               .BitCount = 32,
               .Compression = 3,
               .Masks = {0x3ff00000, 0x000ffc00, 0x000003ff},
               .Rows = {0x00, 0x00, 0xf8, 0x3f, 0xfc, 0x07, 0x00, 0x00}},
      Make(2, 1, [](int32_t x, int32_t) {
        // Pixel 0's bytes 00 00 f8 3f read little-endian as 0x3ff80000, giving red 0x3ff and green
        // 0x200; pixel 1 reads 0x000007fc, giving green 1 and blue 0x3fc. Bgr fields, blue first.
        return x == 0 ? Bgr{0, 128, 255} : Bgr{254, 0, 0};
      }));
  // A version 5 header holds its masks; here red is the low byte.
  add("32BitFieldsV5",
      BmpImage{.HeaderSize = 124,
               .Width = 2,
               .Height = 1,
               .BitCount = 32,
               .Compression = 3,
               .Masks = {0x000000ff, 0x0000ff00, 0x00ff0000},
               .Rows = {1, 2, 3, 0, 4, 5, 6, 0}},
      Make(2, 1, [](int32_t x, int32_t) {
        // The word 0x00030201 gives red 1 from the low byte, green 2 and blue 3, hence Bgr{3, 2,
        // 1}.
        return x == 0 ? Bgr{3, 2, 1} : Bgr{6, 5, 4};
      }));
  // Three palette entries; index 7 lies beyond them and reads as black.
  add("8Palette",
      BmpImage{.Width = 3,
               .Height = 1,
               .BitCount = 8,
               .ColoursUsed = 3,
               .Palette = {0x00102030, 0x00405060, 0x00708090},
               .Rows = {2, 0, 7, 0}},
      Make(3, 1, [](int32_t x, int32_t) {
        // Entries read as 0x00RRGGBB with blue in the low byte: index 2 (0x00708090) gives blue
        // 0x90, index 0 gives blue 0x30. The row is bytes 2, 0, 7 plus one pad byte.
        return std::array{Bgr{0x90, 0x80, 0x70}, Bgr{0x30, 0x20, 0x10}, platform::kBlack}[x];
      }));
  std::vector<uint32_t> palette16;
  // Entry i holds red i * 0x10, green i * 0x0f, blue i; at i = 15 these are 240, 225 and 15, so no
  // byte carries into the next.
  for (uint32_t i = 0; i < 16; ++i) palette16.push_back(i * 0x00100f01u);
  // Five 4-bit pixels fill 3 bytes with the last nibble unused, padded to 4; the nibbles of 0x01
  // 0x2f 0xe0 read 0, 1, 2, 15, 14.
  add("4Palette",
      BmpImage{.Width = 5,
               .Height = 1,
               .BitCount = 4,
               .Palette = palette16,
               .Rows = {0x01, 0x2f, 0xe0, 0}},
      Make(5, 1, [](int32_t x, int32_t) {
        const uint32_t i = std::array{0u, 1u, 2u, 15u, 14u}[x];  // high nibble first
        return Bgr{uint8_t(i), uint8_t(i * 15), uint8_t(i * 16)};
      }));
  add("1PaletteTopDown",
      BmpImage{.Width = 9,
               .Height = -2,
               .BitCount = 1,
               .Palette = {0x00000000, 0x00ffffff},
               .Rows = {0xa5, 0x80, 0, 0, 0x0f, 0x00, 0, 0}},
      Make(9, 2, [](int32_t x, int32_t y) {
        // Row 0 is 0xa5 (1 0 1 0 0 1 0 1) and then the top bit of 0x80; row 1 is 0x0f 0x00,
        // setting x = 4 to 7. Nine pixels take two bytes, padded to four; palette index 1 is
        // white.
        const int bit = y == 0 ? std::array{1, 0, 1, 0, 0, 1, 0, 1, 1}[x] : (x >= 4 && x < 8);
        return bit ? platform::kWhite : platform::kBlack;
      }));
  return cases;
}

std::vector<DecodeCase> AllCases() {
  std::vector<DecodeCase> all;
  // The order of the parts sets the order of the tests; names must stay unique across all formats.
  for (auto part : {BmpCases(), PngCases(), JpegCases(), Jpeg2000Cases(), TiffCases()})
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

class ImageFileDecodes : public testing::TestWithParam<DecodeCase> {};

// Writes the case's file into a fresh temporary directory, loads it by path and compares every
// byte of every scan line.
TEST_P(ImageFileDecodes, EveryPixel) {
  const DecodeCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.File(c.FileName);
  c.Write(path);
  const Bitmap image = platform::LoadImageFile(path);
  // ASSERT ends the test on a size mismatch, before the byte loop could read past the smaller
  // bitmap.
  ASSERT_EQ(image.Width(), c.Expected.Width());
  ASSERT_EQ(image.Height(), c.Expected.Height());
  int worst = 0;
  for (int32_t y = 0; y < image.Height(); ++y) {
    // Width * 3 bytes per row: three bytes per pixel, so x / 3 is the pixel and x % 3 the byte
    // within it.
    for (int32_t x = 0; x < image.Width() * 3; ++x) {
      const int diff = std::abs(image.ScanLine(y)[x] - c.Expected.ScanLine(y)[x]);
      // Reports only the first byte over tolerance: worst is updated after this check, so once it
      // passes Tolerance no more messages follow, and EXPECT_LE then reports the largest
      // difference.
      if (diff > c.Tolerance && worst <= c.Tolerance) {
        ADD_FAILURE() << "first difference at pixel (" << x / 3 << ", " << y << ") byte " << x % 3
                      << ": " << int(image.ScanLine(y)[x]) << " instead of "
                      << int(c.Expected.ScanLine(y)[x]);
      }
      worst = std::max(worst, diff);
    }
  }
  EXPECT_LE(worst, c.Tolerance);
}

// Each case becomes a test named Formats/ImageFileDecodes.EveryPixel/ followed by its Name.
INSTANTIATE_TEST_SUITE_P(Formats, ImageFileDecodes, testing::ValuesIn(AllCases()),
                         [](const auto& info) { return info.param.Name; });

// Files whose extension names another format must still decode by their content; the PNG also has
// a non-ASCII name and the TIFF an upper-case extension.
TEST(ImageFile, ContentDecidesOverExtension) {
  TempDir dir;
  const Bitmap expected = Make(W, H, ColourAt);
  const auto rgb =
      SamplesOf(W, H, 3, [](int32_t x, int32_t y, int c) { return Rgb(ColourAt(x, y), c); });
  testimage::WritePng(dir.File("снимок.jpg"), {W, H, PNG_COLOR_TYPE_RGB, 8, rgb});
  EXPECT_EQ(platform::LoadImageFile(dir.File("снимок.jpg")), expected);
  testimage::WriteTiff(dir.File("scan.BMP"), {.Width = W,
                                              .Height = H,
                                              .SamplesPerPixel = 3,
                                              .Photometric = PHOTOMETRIC_RGB,
                                              .Samples = rgb});
  EXPECT_EQ(platform::LoadImageFile(dir.File("scan.BMP")), expected);
}

}  // namespace
