#include "platform/image/FileContent.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "platform/image/ImageErrors.h"

namespace platform::imagefile {

namespace {

// Files up to this size are read whole. Every ordinary scan file is smaller
// (an uncompressed A3 scan at 600 dpi takes 209 MB); reading it keeps the
// loader safe from another program cutting the file short meanwhile, which a
// mapping would turn into a fault on access.
constexpr uint64_t kReadLimit = uint64_t{256} << 20;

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

// The content of a regular file of `size` bytes. A file that shrinks while it
// is read yields what was there; the reader then finds it truncated.
std::vector<uint8_t> ReadAll(int fd, size_t size, const std::string& path) {
  std::vector<uint8_t> bytes(size);
  size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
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

}  // namespace

FileContent::FileContent(const std::string& path) {
  // Non-blocking, so that opening a named pipe returns at once (and is then
  // refused) instead of waiting for a writer.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.Get() < 0) throw CannotOpen(path, errno);
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) throw CannotOpen(path, errno);
  if (S_ISDIR(info.st_mode)) throw IsFolder(path);
  if (!S_ISREG(info.st_mode)) throw NotRegularFile(path);
  if (info.st_size == 0) throw EmptyFile(path);

  const auto size = static_cast<uint64_t>(info.st_size);
  if (size <= kReadLimit) {
    read_ = ReadAll(file.Get(), static_cast<size_t>(size), path);
    bytes_ = read_;
    return;
  }
  void* mapped = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE, file.Get(), 0);
  if (mapped == MAP_FAILED) {
    if (errno == ENOMEM) throw std::bad_alloc();  // no address space left for it
    throw CannotOpen(path, errno);
  }
  mapped_ = mapped;
  mappedSize_ = static_cast<size_t>(size);
  bytes_ = {static_cast<const uint8_t*>(mapped), mappedSize_};
}

FileContent::~FileContent() {
  if (mapped_ != nullptr) ::munmap(mapped_, mappedSize_);
}

}  // namespace platform::imagefile
