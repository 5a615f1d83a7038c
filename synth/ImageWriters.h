#pragma once
// Image files written with the codec libraries themselves (PNG, JPEG,
// JPEG 2000, TIFF), from samples given sample by sample: for the tests of the
// loader, which need every storage variant, and for the synthetic scans.
// Each raises std::runtime_error naming the file when it cannot be written.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace synth {

// Samples are interleaved, one value per channel, each within its bit depth
// (a palette index for palette images).
struct PngImage {
  int32_t Width = 0;
  int32_t Height = 0;
  int ColourType = 0;  // PNG_COLOR_TYPE_*
  int BitDepth = 8;
  std::vector<uint16_t> Samples{};
  std::vector<uint8_t> PaletteRgb{};    // three bytes per entry
  std::vector<uint8_t> PaletteAlpha{};  // tRNS of a palette image
  std::optional<uint16_t> TransparentGrey{};
  bool Interlaced = false;
};
void WritePng(const std::string& path, const PngImage& image);

// Quality 100, no chroma subsampling. ColourSpace is a J_COLOR_SPACE value
// (JCS_GRAYSCALE, JCS_RGB, JCS_CMYK); CMYK is written with an Adobe marker.
struct JpegImage {
  int32_t Width = 0;
  int32_t Height = 0;
  int Components = 3;
  int ColourSpace = 0;
  std::vector<uint8_t> Samples{};
  bool Progressive = false;
};
void WriteJpeg(const std::string& path, const JpegImage& image);

// Lossless (reversible wavelet). One vector of samples per component.
struct J2kImage {
  int32_t Width = 0;
  int32_t Height = 0;
  int Precision = 8;
  bool Signed = false;
  std::vector<std::vector<int32_t>> Components{};
  int AlphaComponent = -1;  // declared as alpha in a JP2 file
  bool RawCodestream = false;
};
void WriteJpeg2000(const std::string& path, const J2kImage& image);

struct TiffImage {
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint16_t BitsPerSample = 8;
  uint16_t SamplesPerPixel = 1;
  uint16_t Photometric = 1;  // PHOTOMETRIC_MINISBLACK
  bool SeparatePlanes = false;
  uint16_t Compression = 1;   // COMPRESSION_NONE
  uint32_t RowsPerStrip = 0;  // 0: the library's choice
  uint32_t TileSide = 0;      // non-zero: square tiles instead of strips
  std::vector<uint16_t> ExtraSamples{};
  std::vector<uint16_t> Colormap{};  // all red entries, then green, then blue
  std::vector<uint16_t> Samples{};   // interleaved
};
void WriteTiff(const std::string& path, const TiffImage& image);

}  // namespace synth
