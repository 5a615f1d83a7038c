#pragma once
// Synthetic seed scans for tests, benchmarks and fuzz seeds: bright elliptic
// seeds on a dark, slightly uneven, noisy background, made in memory.
//
// A ScanSpec describes the image; RenderScan draws it. Everything random,
// the seed layout of A4Scan and the noise of RenderScan, comes from a small
// generator of our own seeded by ScanSpec::seed, so one ScanSpec gives the same
// bytes on every machine and library version.
//
// Rendering: the background level at (x, y) is the background colour plus
// unevenness x g(x, y), g a smooth field between -1 and 1 across the page,
// the same offset in all three channels. Each seed is an ellipse whose long
// axis (lengthPx) points angleDeg degrees counter-clockwise on the screen
// from the direction of growing x; its border pixels blend with what lies
// below by how far their centre lies inside the outline (antialiasing).
// Finally every byte gets its own noise, a triangular distribution of half
// width `noise` grey levels, and is clamped to 0..255. With noise 0 the
// rendering is noise-free and the centre pixel of a seed is its colour.
//
// A realistic scan (RealisticA4Scan) looks as a 300-dpi scanner delivers a
// page of grain: the seeds differ in hue and darken towards their edges
// (`relief`), and instead of the triangular noise the drawn page is blurred
// by a Gaussian of `blur` pixels (the optics) and every byte gets
// near-Gaussian sensor noise of standard deviation `sensorNoise`, rounded
// once. Such a page holds about 200,000 distinct colours, as real scans do;
// the clean A4Scan holds about 48,000, which flatters every step whose cost
// follows the colours.
#include <cstdint>
#include <vector>

#include "platform/image/Bitmap.h"

namespace synth {

struct SeedSpec {
  double cx = 0, cy = 0;  // centre, in pixels (pixel centres lie on whole numbers)
  double lengthPx = 0;    // long axis, end to end
  double widthPx = 0;     // short axis, end to end
  double angleDeg = 0;    // long axis, counter-clockwise on the screen from +x
  platform::Bgr colour;
};

struct ScanSpec {
  int32_t width = 0, height = 0;
  platform::Bgr background;
  double unevenness = 0;  // largest offset of the background level, in grey levels
  double noise = 0;       // half width of the per-byte noise, in grey levels
  uint32_t seed = 0;      // of the noise (and of the layout, where one was drawn)
  std::vector<SeedSpec> seeds;
  double blur = 0;         // standard deviation of the optical blur, in pixels
  double sensorNoise = 0;  // standard deviation of the sensor noise, in grey levels
  double relief = 0;       // how much darker a seed's edge than its centre (0 to 1)
};

// Draws the scan. Seeds reaching beyond the image are clipped; a seed whose
// length or width is not positive is not drawn. Raises
// std::runtime_error for a negative size.
platform::Bitmap RenderScan(const ScanSpec& scanSpec);

// An A4 page scanned at 300 dpi (2480 x 3508) with `seedCount` seeds of 3 to
// 12 mm (35 to 142 pixels) long and 0.35 to 0.75 of that wide, at random
// angles, grain coloured (red 185 to 230, green and blue a little lower),
// on a background of about 30 with unevenness 8 and noise 6. The seeds'
// enclosing circles lie at least kSeedGap pixels apart and at least
// kBorderGap pixels inside the page. Raises std::runtime_error when
// `seedCount` seeds cannot be placed so.
ScanSpec A4Scan(uint32_t seed, int seedCount = 300);

// A4Scan(seed, seedCount) as a scanner delivers it: the same layout and
// background; the seeds' green and blue each moved by up to 20 levels, their
// edges a quarter darker than their centres; no triangular noise but a blur
// of 0.5 pixel and sensor noise of 2.5 levels per channel. About 214,000
// distinct colours for seed 2024. The benchmarks' default page.
ScanSpec RealisticA4Scan(uint32_t seed, int seedCount = 300);

// Distance kept between the enclosing circles of two seeds of A4Scan, and
// between a circle and the page's edge: enough that the mean filter and the
// mask clean-up never join two seeds or a seed and the border.
inline constexpr double kSeedGap = 12;
inline constexpr double kBorderGap = 16;

// A 600 x 400 scan with twelve seeds in a 4 x 3 grid, row by row from the
// top left: centres (75 + 150 i, 70 + 130 j), lengths 60 to 104 pixels,
// widths 26 to 48, angles 0, 15, ..., 165 degrees; background 30, no
// unevenness. For tests that match found objects to their seeds.
ScanSpec DozenSeeds(double noise = 0);

}  // namespace synth
