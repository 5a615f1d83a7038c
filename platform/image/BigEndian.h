#pragma once
// Internal to the image file loader: big-endian numbers in file headers.
#include <cstdint>

namespace platform::imagefile {

inline uint16_t Big16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

inline uint32_t Big32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

}  // namespace platform::imagefile
