#include "platform/xls/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "platform/xls/Errors.h"

namespace platform::xls {

namespace {

std::string Reason(int error) {
  return std::strerror(error);
}

// An open temporary file; removed on destruction unless it was renamed into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& target) : target_(target) {
    const std::filesystem::path path(target);
    const std::string folder = path.has_parent_path() ? path.parent_path().string() + "/" : "";
    // A hidden name next to the target; the name is shortened so that a long target name
    // still leaves room for the suffix.
    // Appended piece by piece: GCC 12 misreads "." + string + "." at -O3 as an
    // overlapping copy (a false -Wrestrict).
    std::string base(".");
    base.append(path.filename().string(), 0, 100);
    base.push_back('.');
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = folder + base + std::to_string(random()) + ".tmp";
      fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ >= 0 || errno != EEXIST) break;
    }
    if (fd_ < 0) throw SaveError(target_, Reason(errno));
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(path_.c_str());
  }

  int Descriptor() const { return fd_; }

  void Write(std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) throw SaveError(target_, Reason(errno));
      bytes = bytes.subspan(static_cast<size_t>(written));
    }
  }

  // Flushes the file to disk, closes it and renames it over the target.
  void Commit() {
    if (::fsync(fd_) != 0) throw SaveError(target_, Reason(errno));
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) throw SaveError(target_, Reason(errno));
    if (::rename(path_.c_str(), target_.c_str()) != 0) throw SaveError(target_, Reason(errno));
    renamed_ = true;
  }

 private:
  std::string target_;
  std::string path_;
  int fd_ = -1;
  bool renamed_ = false;
};

}  // namespace

void WriteFileReplacing(const std::string& fileName, std::span<const uint8_t> bytes) {
  if (fileName.empty()) throw SaveError(fileName, Reason(ENOENT));
  struct stat existing {};
  const bool replacing = ::stat(fileName.c_str(), &existing) == 0;
  // Overwriting a read-only file would fail; replacing it must fail the same way.
  if (replacing && ::access(fileName.c_str(), W_OK) != 0) throw SaveError(fileName, Reason(errno));
  TemporaryFile file(fileName);
  // A replaced file keeps its permission bits. Folders without them (FAT drives) refuse
  // the change, which leaves a file that is still good, so a refusal is not an error.
  if (replacing) static_cast<void>(::fchmod(file.Descriptor(), existing.st_mode & 07777));
  file.Write(bytes);
  file.Commit();
}

}  // namespace platform::xls
