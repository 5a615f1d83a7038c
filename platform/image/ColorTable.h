#pragma once
// A 32-bit value for every 24-bit colour key, zero until written. A colour key
// is red x 65536 + green x 256 + blue. The storage comes in pages of 4096
// keys (one red byte, sixteen green bytes), allocated when a key of the page
// is first written: an image with few colours costs a few pages, one with
// millions of colours at most 64 MB. Keys are read modulo 2^24.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/image/Bitmap.h"

namespace platform {

// The colour key of a pixel given by the address of its three bytes.
inline uint32_t ColorKey(const uint8_t* pixel) {
  return (static_cast<uint32_t>(pixel[2]) << 16) | (static_cast<uint32_t>(pixel[1]) << 8) |
         pixel[0];
}

inline Bgr KeyToBgr(uint32_t key) {
  return Bgr{static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8),
             static_cast<uint8_t>(key >> 16)};
}

class ColorTable {
 public:
  ColorTable() : pages_(kPageCount) {}

  uint32_t Get(uint32_t key) const {
    const Page& page = pages_[(key & kKeyMask) >> kPageBits];
    return page ? page[key & kEntryMask] : 0;
  }

  // The value of `key` for writing; allocates its page on first use.
  uint32_t& At(uint32_t key) {
    Page& page = pages_[(key & kKeyMask) >> kPageBits];
    if (!page) page = std::make_unique<uint32_t[]>(kPageSize);
    return page[key & kEntryMask];
  }

  // Calls f(key, value&) for every key whose value is not zero, in ascending
  // key order.
  template <class F>
  void ForEach(F&& f) {
    for (uint32_t p = 0; p < kPageCount; ++p) {
      if (!pages_[p]) continue;
      uint32_t* page = pages_[p].get();
      // Runs of zeros are skipped eight values at a time.
      for (uint32_t block = 0; block < kPageSize; block += kBlock) {
        uint64_t words[kBlock / 2];
        std::memcpy(words, page + block, sizeof words);
        if ((words[0] | words[1] | words[2] | words[3]) == 0) continue;
        for (uint32_t i = block; i < block + kBlock; ++i)
          if (page[i] != 0) f(p << kPageBits | i, page[i]);
      }
    }
  }

 private:
  using Page = std::unique_ptr<uint32_t[]>;
  static constexpr uint32_t kKeyMask = 0xFFFFFF;
  static constexpr int kPageBits = 12;
  static constexpr uint32_t kPageSize = 1u << kPageBits;
  static constexpr uint32_t kEntryMask = kPageSize - 1;
  static constexpr uint32_t kPageCount = (kKeyMask + 1) >> kPageBits;
  static constexpr uint32_t kBlock = 8;

  std::vector<Page> pages_;
};

}  // namespace platform
