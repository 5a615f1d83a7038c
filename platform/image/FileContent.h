#pragma once
// Internal to the image file loader: the bytes of the file to decode. A file
// of ordinary size is read into memory; a larger one is mapped read-only, so
// that a file padded far beyond its image (or any other large file) costs
// only the pages a reader actually looks at, never a copy of the whole.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform::imagefile {

class FileContent {
 public:
  // Raises the loader's ImageError when the file cannot be opened, is not a
  // regular file or is empty, and std::bad_alloc when memory runs out.
  explicit FileContent(const std::string& path);
  ~FileContent();
  FileContent(const FileContent&) = delete;
  FileContent& operator=(const FileContent&) = delete;

  std::span<const uint8_t> Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> read_;
  void* mapped_ = nullptr;
  size_t mappedSize_ = 0;
  std::span<const uint8_t> bytes_;
};

}  // namespace platform::imagefile
