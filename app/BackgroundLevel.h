#pragma once
// Levelling of an image's background before it is thresholded: the largest
// channel value m of the background's dominant colour is taken away from
// every byte of every pixel (down to 0), so that a plain background becomes
// black or nearly so and lighter seeds keep their contrast.
#include <cstdint>

#include "platform/Progress.h"
#include "platform/image/Bitmap.h"

// The largest of A, B and C.
uint8_t MaxOf3(uint8_t A, uint8_t B, uint8_t C);

// Lowers every byte of `Bitmap` by m, to 0 where it would go below, in place.
// After each row y, OnRow (when set) receives Trunc(y x 100 / (H - 1)), the
// step divided in extended precision and stored as a double; the top row
// reports 0 and a height of 10 reports 0, 11, ..., 99. m = 0 changes nothing
// and reports nothing; an image of one row reports 100.
// Images of a million pixels or more are levelled in bands of rows on the
// cores, with the same reports on the calling thread.
void LevelBackground(platform::Bitmap& Bitmap, uint8_t m, const platform::ProgressEvent& OnRow);
// The same on at most Parts threads, whatever the image's size.
void LevelBackground(platform::Bitmap& Bitmap, uint8_t m, const platform::ProgressEvent& OnRow,
                     int Parts);

// What the levelling by m makes of the colour `key` (red x 65536 + green x
// 256 + blue): each byte lowered by m, to 0 where it would go below.
uint32_t LevelledKey(uint32_t key, uint8_t m);
