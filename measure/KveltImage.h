#pragma once
// Turns a levelled colour image into a clean 1-bit mask of the objects on it.
// ThresholdToMask sets the mask pixels whose chosen channel value lies above
// a threshold; FilterMask removes specks and fringes and fills small holes
// with 3 x 3 neighbour-count passes. Both report progress through OnProgress
// and raise no error of their own.
#include <cstdint>

#include "platform/Progress.h"
#include "platform/image/Bitmap.h"
#include "platform/image/Mask.h"

namespace KveltImage {

// Called once per image row as the unit's long loops advance; FilterMask
// reports its clean-up passes together once they are all done.
extern platform::ProgressEvent OnProgress;

// Sets every mask pixel whose bitmap value in Channel is greater than
// Threshold and clears none. Channel 0 is the red byte, 1 green, 2 blue, 3
// and above the integer mean of the three. Rows go from the bottom up; pixels
// outside the smaller of bitmap and mask are skipped. Progress after each row
// rises from 0 (or 1) to 100.
// Images of a million pixels or more are done in bands of rows on the
// cores, with the same mask, rectangle and reports.
void ThresholdToMask(const platform::Bitmap& Bitmap, platform::Mask& Mask, uint8_t Threshold,
                     uint8_t Channel);
// The same on at most Parts threads, whatever the image's size.
void ThresholdToMask(const platform::Bitmap& Bitmap, platform::Mask& Mask, uint8_t Threshold,
                     uint8_t Channel, int Parts);

// Runs Count erosion passes when Erode, then Count dilation passes when
// Dilate (erosion first despite the argument order), all with Level, and
// writes the result back over Mask, whose rectangle then fits its set pixels.
// An erosion pass clears each set pixel with at most Level set pixels in its
// 3 x 3 neighbourhood (itself included); a dilation pass sets each clear pixel
// with at most Level clear pixels in its neighbourhood. Beyond the mask's edge
// lies clear area. Progress: 0 to 50 over the erosion passes, 50 to 100 over
// the dilation passes, then 0 to 100 over the rows written back.
// Masks of a million pixels or more are cleaned in bands of rows on the
// cores, with the same result and reports.
void FilterMask(platform::Mask& Mask, uint8_t Level, bool Dilate, bool Erode, uint8_t Count);
// The same on at most Parts threads, whatever the mask's size.
void FilterMask(platform::Mask& Mask, uint8_t Level, bool Dilate, bool Erode, uint8_t Count,
                int Parts);

}  // namespace KveltImage
