#include "platform/image/ImageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <vector>

#include "platform/image/ImageErrors.h"
#include "platform/image/ImageFormat.h"
#include "platform/image/ImageReaders.h"

namespace platform {

namespace {

using namespace imagefile;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// The whole content of a regular, non-empty file. A file that shrinks while
// it is read yields what was there; the reader then finds it truncated.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  // Non-blocking, so that opening a named pipe returns at once (and is then
  // refused) instead of waiting for a writer.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.Get() < 0) throw CannotOpen(path, errno);
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) throw CannotOpen(path, errno);
  if (S_ISDIR(info.st_mode)) throw IsFolder(path);
  if (!S_ISREG(info.st_mode)) throw NotRegularFile(path);
  if (info.st_size == 0) throw EmptyFile(path);

  std::vector<uint8_t> bytes(static_cast<size_t>(info.st_size));
  size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t n = ::read(file.Get(), bytes.data() + filled, bytes.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw CannotOpen(path, errno);
    }
    if (n == 0) break;
    filled += static_cast<size_t>(n);
  }
  if (filled == 0) throw EmptyFile(path);
  bytes.resize(filled);
  return bytes;
}

Bitmap Decode(ImageFormat format, const ImageSource& source) {
  switch (format) {
    case ImageFormat::Bmp:
      return ReadBmp(source);
    case ImageFormat::Png:
      return ReadPng(source);
    case ImageFormat::Jpeg:
      return ReadJpeg(source);
    case ImageFormat::Jp2:
      return ReadJpeg2000(source, false);
    case ImageFormat::J2k:
      return ReadJpeg2000(source, true);
    case ImageFormat::Tiff:
      return ReadTiff(source);
    case ImageFormat::Unknown:
      break;
  }
  throw UnknownFormat(source.Path);
}

}  // namespace

Bitmap LoadImageFile(const std::string& path, const ProgressEvent& onProgress,
                     const FinishEvent& onFinish) {
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadFileBytes(path);
  } catch (const std::bad_alloc&) {
    throw OutOfMemory(path);
  }
  const ImageFormat format = DetectImageFormat(bytes, path);
  if (format == ImageFormat::Unknown) throw UnknownFormat(path);

  ProgressReporter progress(onProgress);
  Bitmap image;
  try {
    progress.Report(0, 1);
    image = Decode(format, ImageSource{path, bytes, progress});
    progress.Report(1, 1);
  } catch (const std::bad_alloc&) {
    if (onFinish) onFinish();
    throw OutOfMemory(path);
  } catch (...) {
    if (onFinish) onFinish();
    throw;
  }
  if (onFinish) onFinish();
  return image;
}

}  // namespace platform
