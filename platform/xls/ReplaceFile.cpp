#include "platform/xls/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/xls/Errors.h"

namespace platform::xls {

namespace {

// The system gives up after as many links in a row.
constexpr int kMaxLinkHops = 40;

// An open file descriptor, closed on destruction. Failures name fileName, the file the
// operator chose.
class OpenFile {
 public:
  OpenFile(int fd, const std::string& fileName) : fd_(fd), fileName_(fileName) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  int Descriptor() const { return fd_; }

  void Write(std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) throw SaveError(fileName_, errno);
      bytes = bytes.subspan(static_cast<size_t>(written));
    }
  }

  // Flushes the file to disk and closes it.
  void Close() {
    if (::fsync(fd_) != 0) throw SaveError(fileName_, errno);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) throw SaveError(fileName_, errno);
  }

 private:
  int fd_;
  std::string fileName_;
};

// A new temporary file beside target; removed on destruction unless it was renamed over
// target. Opened() is false when the folder takes no new file (Error() tells why).
class TemporaryFile {
 public:
  TemporaryFile(const std::string& target, const std::string& fileName)
      : target_(target), fileName_(fileName), file_(Create(), fileName), created_(Opened()) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (created_ && !renamed_) ::unlink(path_.c_str());
  }

  bool Opened() const { return file_.Descriptor() >= 0; }
  int Error() const { return error_; }
  OpenFile& File() { return file_; }

  // Flushes and closes the file and renames it over the target in one step.
  void Commit() {
    file_.Close();
    if (::rename(path_.c_str(), target_.c_str()) != 0) throw SaveError(fileName_, errno);
    renamed_ = true;
  }

 private:
  int Create() {
    const std::filesystem::path path(target_);
    const std::string folder = path.has_parent_path() ? path.parent_path().string() + "/" : "";
    // A hidden name next to the target; the name is shortened so that a long target name
    // still leaves room for the suffix.
    // Appended piece by piece: GCC 12 misreads "." + string + "." at -O3 as an
    // overlapping copy (a false -Wrestrict).
    std::string base(".");
    base.append(path.filename().string(), 0, 100);
    base.push_back('.');
    std::random_device random;
    int fd = -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = folder + base + std::to_string(random()) + ".tmp";
      fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0 || errno != EEXIST) break;
    }
    error_ = fd >= 0 ? 0 : errno;
    return fd;
  }

  std::string target_;
  std::string fileName_;
  std::string path_;
  int error_ = 0;  // before file_, which Create() opens
  OpenFile file_;
  bool created_;
  bool renamed_ = false;
};

// The file a save writes: fileName itself or, where it is a symbolic link, the file the
// link leads to, so that the link stays a link and the file behind it gets the contents.
// A link that leads nowhere yet leads to the file to be created.
std::string SaveTarget(const std::string& fileName) {
  std::string target = fileName;
  for (int hops = 0;; ++hops) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return target;
    if (hops == kMaxLinkHops) throw SaveError(fileName, ELOOP);
    std::error_code error;
    const std::filesystem::path link = std::filesystem::read_symlink(target, error);
    if (error) throw SaveError(fileName, error.value());
    target = (std::filesystem::path(target).parent_path() / link).string();
  }
}

// An existing file is replaced only when the operator may write it. A file without any
// write permission is kept even from the superuser, who could write it anyway: the mode
// says the file is not to be changed.
void CheckReplaceable(const std::string& fileName, const std::string& target,
                      const struct stat& existing) {
  if (S_ISDIR(existing.st_mode)) throw SaveError(fileName, EISDIR);
  if ((existing.st_mode & 0222) == 0) throw SaveError(fileName, EACCES);
  // With the effective rights, as opening the file would check them.
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    throw SaveError(fileName, errno);
  }
}

// Rewrites target in place, for a writable file in a folder that takes no new file. The
// room for the whole new contents is reserved before the first byte changes, so a full
// disk or a file-size limit fails while the old contents are still whole. (Where the file
// system cannot reserve, the C library writes zeros past the old end instead; those are
// cut off again.)
void WriteInPlace(const std::string& fileName, const std::string& target, off_t oldSize,
                  std::span<const uint8_t> bytes) {
  OpenFile file(::open(target.c_str(), O_WRONLY | O_CLOEXEC), fileName);
  if (file.Descriptor() < 0) throw SaveError(fileName, errno);
  if (!bytes.empty()) {
    const int reserved = ::posix_fallocate(file.Descriptor(), 0, static_cast<off_t>(bytes.size()));
    if (reserved != 0) {
      static_cast<void>(::ftruncate(file.Descriptor(), oldSize));
      throw SaveError(fileName, reserved);
    }
  }
  file.Write(bytes);
  if (::ftruncate(file.Descriptor(), static_cast<off_t>(bytes.size())) != 0) {
    throw SaveError(fileName, errno);
  }
  file.Close();
}

}  // namespace

void WriteFileReplacing(const std::string& fileName, std::span<const uint8_t> bytes) {
  if (fileName.empty()) throw SaveError(fileName, ENOENT);
  const std::string target = SaveTarget(fileName);
  struct stat existing {};
  const bool replacing = ::stat(target.c_str(), &existing) == 0;
  if (replacing) CheckReplaceable(fileName, target, existing);

  TemporaryFile file(target, fileName);
  if (!file.Opened()) {
    // A folder the operator may not write, holding a file they may: before saving went
    // through a temporary file such a file was overwritten, and it still is.
    const int error = file.Error();
    if (replacing && (error == EACCES || error == EPERM)) {
      return WriteInPlace(fileName, target, existing.st_size, bytes);
    }
    throw SaveError(fileName, error);
  }
  if (replacing) {
    // The replacement keeps the owner (where the system lets us give it: as the superuser,
    // or a group of our own) and then the permission bits, which a change of owner may
    // clear. Folders without them (FAT drives) refuse the change, which leaves a file that
    // is still good, so a refusal is not an error.
    static_cast<void>(::fchown(file.File().Descriptor(), existing.st_uid, existing.st_gid));
    static_cast<void>(::fchmod(file.File().Descriptor(), existing.st_mode & 07777));
  }
  file.File().Write(bytes);
  file.Commit();
}

}  // namespace platform::xls
