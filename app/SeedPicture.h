#pragma once
// The picture of one measured object for its thumbnail: the object's pixels
// cut out of the working image along its contour, on white, turned so that
// its longest chord lies horizontal, mirrored top to bottom when its
// orientation (parameter 18) is below 1, and cropped to its content
// (tolerance 1 against white).
//
// The cut-out takes the pixels inside the closed contour polygon (holes
// included) plus every contour pixel, as a selection of the image would hold
// them, and copies them into `Crop`, made the size of the object's bounds,
// at their places from the selection's top left corner. All the work is
// confined to the selection's rectangle, and the image is only read, so
// pictures of different objects can be made at once.
#include <cstddef>
#include <exception>
#include <span>
#include <vector>

#include "measure/KveltTrace2.h"
#include "platform/image/Bitmap.h"

// Makes `Crop` the picture of `Object`, whose contour and bounds are pixel
// positions in `Image`. `Crop` may be reused from object to object so that
// its storage is not reallocated for every one.
void MakeSeedPicture(const platform::Bitmap& Image, const KveltTrace2::TTraceInfo& Object,
                     platform::Bitmap& Crop);

// A picture, or what stopped it from being made.
struct TSeedPicture {
  platform::Bitmap Picture;
  std::exception_ptr Failure;
};

// The pictures of `Objects`, in their order, made on up to `Parts` threads,
// this one among them. An object whose picture fails keeps its failure, to
// be raised when its turn comes; the others are made all the same.
std::vector<TSeedPicture> MakeSeedPictures(
    const platform::Bitmap& Image, std::span<const KveltTrace2::TTraceInfo* const> Objects,
    int Parts);

// The most objects whose pictures are made at once.
inline constexpr size_t kMostPicturesAtOnce = 64;

// How many of `Objects`, from the first, to make pictures of at once, so
// that the window's thread waits for them a few milliseconds at most: up to
// kMostPicturesAtOnce objects and about 4 million pixels of their bounds; at
// least one when there are any.
size_t PicturesAtOnce(std::span<const KveltTrace2::TTraceInfo* const> Objects);
