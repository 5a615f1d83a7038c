#pragma once
// The recognition level: the grey level that separates the seeds from the
// levelled background. A 256-level histogram of a rectangle of the image is
// split at its count-weighted mean level (or at a fixed level); the most
// populated level at or below the split and the most populated level above it
// are the two peaks, and the least populated level between them, the lowest
// of equal ones, is the result.
//
// Free of the window: the window's method TForm1::FindRecognitionLevel hands
// in its progress bar through `OnRow`; tools run it without a window.
#include <cstdint>

#include "measure/KveltHistograms.h"
#include "platform/Progress.h"
#include "platform/image/Bitmap.h"
#include "platform/image/Geometry.h"

// True when 0 <= Left < Right <= Width - 1 and 0 <= Top < Bottom <= Height - 1:
// the inclusive rectangle lies inside the image and spans at least two
// columns and two rows.
bool RectInImage(const platform::Rect& Rect, int32_t Width, int32_t Height);

// The recognition level of the inclusive rectangle `Rect` of `Bitmap`.
// Channel 0, 1, 2 counts byte 0 (blue), 1 (green), 2 (red) of each pixel; 3
// and above count the integer mean of the three bytes. FixedLevel 0 splits at
// the histogram's weighted mean level, any other value splits there.
// Smoothing 0 leaves the histogram as counted, 255 smooths it with a window
// of 5, any other value with a window of that width.
//
// After each counted row y, OnRow (when set) receives Trunc(y x 100 / H), H
// the height of the whole bitmap. A rectangle that fails RectInImage gives 0
// at once: no pixel is read and OnRow is not called.
//
// With no level above the split (a split of 255, or a weighted mean beyond
// the scale when every pixel counts at 255) the upper peak is taken as 255,
// the top of the scale, just as an empty upper range below it yields its own
// start; the split itself is never wrapped to a low level.
uint8_t FindRecognitionLevel(const platform::Bitmap& Bitmap, const platform::Rect& Rect,
                             uint8_t Channel, uint8_t FixedLevel, uint8_t Smoothing,
                             const platform::ProgressEvent& OnRow);

// The histogram FindRecognitionLevel splits, of a rectangle that passes
// RectInImage, counted in bands of rows on at most Parts threads (it takes
// the cores for a million pixels or more); the counts and the reports to
// OnRow are those of one pass.
KveltHistograms::TKvThresholdHistogram RecognitionHistogram(const platform::Bitmap& Bitmap,
                                                            const platform::Rect& Rect,
                                                            uint8_t Channel,
                                                            const platform::ProgressEvent& OnRow,
                                                            int Parts);
