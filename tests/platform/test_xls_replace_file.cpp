/*
 * Checks WriteFileReplacing. A save creates or wholly replaces the file, keeps its mode and owner,
 * writes through links to their target, and leaves no extra entries. Failures throw SaveError with
 * a Russian reason after the file name and change nothing. A write stopped by a file-size cap
 * leaves the old content, and a writable file in a folder closed to new files is rewritten in
 * place.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "OrdinaryUser.h"
#include "TempFolder.h"
#include "platform/xls/Errors.h"
#include "platform/xls/ReplaceFile.h"

using platform::xls::SaveError;
using platform::xls::WriteFileReplacing;

namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

size_t EntryCount(const std::filesystem::path& folder) {
  size_t count = 0;
  // Counts only the top level, links and folders included, so a left-over temporary file shows up
  // as one extra entry.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

struct stat Status(const std::string& path) {
  struct stat info {};
  // lstat reports a link itself, not its target, so S_ISLNK can tell that links stayed links.
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

// Saves and expects a SaveError whose message names the file; returns the reason after
// the name.
std::string FailedSave(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  const std::string start = "Не удалось сохранить файл «" + fileName + "»: ";
  try {
    WriteFileReplacing(fileName, bytes);
  } catch (const SaveError& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.compare(0, start.size(), start), 0) << message;
    // The min keeps substr from throwing when the message is shorter than the expected start; the
    // prefix mismatch is already reported above.
    return message.substr(std::min(start.size(), message.size()));
  }
  ADD_FAILURE() << "saving " << fileName << " did not fail";
  return {};
}

// Caps the size of files written while it lives, so that a write fails part of the way.
class FileSizeCap {
 public:
  // SIGXFSZ is ignored first, so a write past the cap fails with an error instead of ending the
  // test process. The old handler is kept for the destructor.
  explicit FileSizeCap(rlim_t bytes) : previousHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit capped = saved_;
    // Only the soft limit is lowered, which an ordinary user may do and later raise back, as the
    // destructor does.
    capped.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &capped);
  }
  FileSizeCap(const FileSizeCap&) = delete;
  FileSizeCap& operator=(const FileSizeCap&) = delete;
  ~FileSizeCap() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  void (*previousHandler_)(int);
};

}  // namespace

TEST(XlsReplaceFile, CreatesAndReplacesWholeFilesKeepingModeAndOwner) {
  TempFolder folder;
  const std::string name = folder.File("a.xls");
  WriteFileReplacing(name, Bytes("first version, longer"));
  EXPECT_EQ(ReadWholeFile(name), "first version, longer");
  ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
  // Changing the owner needs the superuser, so the owner check runs only as root. The mode check
  // runs for everyone.
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(name.c_str(), kNobody, kNobody), 0);
  }
  WriteFileReplacing(name, Bytes("second"));
  EXPECT_EQ(ReadWholeFile(name), "second");
  const struct stat info = Status(name);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(info.st_uid, kNobody);
    EXPECT_EQ(info.st_gid, kNobody);
  }
  EXPECT_EQ(EntryCount(folder.Path()), 1u);  // no temporary file left behind
}

TEST(XlsReplaceFile, SavingThroughALinkWritesTheFileItLeadsTo) {
  TempFolder folder;
  std::filesystem::create_directory(folder.Path() / "sub");
  WriteWholeFile(folder.File("sub/real.xls"), "old contents");
  ASSERT_EQ(::chmod(folder.File("sub/real.xls").c_str(), 0604), 0);
  // A relative link into another folder, a link to that link by its full name, and a link
  // to a file not made yet.
  std::filesystem::create_symlink("sub/real.xls", folder.Path() / "a.xls");
  // The second link names the first by its full path, so the save follows two links in a row.
  std::filesystem::create_symlink(folder.Path() / "a.xls", folder.Path() / "b.xls");
  // c.xls points, relative to its own folder, to a file not yet made, so the new file appears in
  // sub.
  std::filesystem::create_symlink("new.xls", folder.Path() / "sub/c.xls");

  WriteFileReplacing(folder.File("b.xls"), Bytes("new"));
  WriteFileReplacing(folder.File("sub/c.xls"), Bytes("made"));

  EXPECT_EQ(ReadWholeFile(folder.File("sub/real.xls")), "new");
  EXPECT_EQ(Status(folder.File("sub/real.xls")).st_mode & 07777, 0604u);
  EXPECT_EQ(ReadWholeFile(folder.File("sub/new.xls")), "made");
  for (const char* link : {"a.xls", "b.xls", "sub/c.xls"}) {
    EXPECT_TRUE(S_ISLNK(Status(folder.File(link)).st_mode)) << link;
  }
  EXPECT_EQ(EntryCount(folder.Path()), 3u);         // sub, a.xls, b.xls
  EXPECT_EQ(EntryCount(folder.Path() / "sub"), 3u);  // real.xls, c.xls, new.xls
}

// Each failure names the file with its reason in Russian and changes nothing. The cases
// where permissions matter run as an ordinary user.
TEST(XlsReplaceFile, FailuresGiveTheirReasonInRussianAndChangeNothing) {
  const struct {
    const char* What;
    // Prepares the folder (open to all) and returns the name to save under.
    std::function<std::string(const TempFolder&)> Prepare;
    // Cases that need permission checks run as an ordinary user, since the superuser passes folder
    // write checks.
    bool AsUser;
    std::string Reason;
  } cases[] = {
      {"missing folder", [](const TempFolder& f) { return f.File("no such folder/a.xls"); },
       false, "нет такой папки"},
      {"no name", [](const TempFolder&) { return std::string(); }, false, "нет такой папки"},
      {"a folder of that name",
       [](const TempFolder& f) {
         // A non-empty folder under the target name must survive the failed save, together with
         // its file.
         std::filesystem::create_directory(f.Path() / "b.xls");
         WriteWholeFile(f.File("b.xls/inside"), "kept");
         return f.File("b.xls");
       },
       false, "это папка"},
      {"a file in place of a folder",
       [](const TempFolder& f) {
         WriteWholeFile(f.File("notes"), "kept");
         return f.File("notes/a.xls");
       },
       false, "в пути к файлу вместо папки стоит файл"},
      {"name too long", [](const TempFolder& f) { return f.File(std::string(300, 'x') + ".xls"); },
       false, "слишком длинное имя файла"},
      {"links in a circle",
       [](const TempFolder& f) {
         std::filesystem::create_symlink("b.xls", f.Path() / "a.xls");
         std::filesystem::create_symlink("a.xls", f.Path() / "b.xls");
         return f.File("a.xls");
       },
       false, "слишком много символических ссылок в пути"},
      {"file without write permission, even for the superuser",
       [](const TempFolder& f) {
         WriteWholeFile(f.File("a.xls"), "kept");
         ::chmod(f.File("a.xls").c_str(), 0444);
         // Mode 0444: the save must refuse even when run as root.
         return f.File("a.xls");
       },
       false, "нет доступа"},
      {"new file in a folder the user may not write",
       [](const TempFolder& f) {
         ::chmod(f.Path().c_str(), 0555);
         return f.File("a.xls");
       },
       true, "нет доступа"},
      {"someone else's file in a folder the user may not write",
       [](const TempFolder& f) {
         WriteWholeFile(f.File("a.xls"), "kept");
         ::chmod(f.File("a.xls").c_str(), 0644);
         ::chmod(f.Path().c_str(), 0555);
         return f.File("a.xls");
       },
       true, "нет доступа"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TempFolder folder;
    // The folder is opened to all before Prepare so the ordinary user can reach it. Prepare may
    // close it again.
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    const std::string name = c.Prepare(folder);
    // The count is taken after Prepare, so any entry the save leaves behind fails the check.
    const size_t entries = EntryCount(folder.Path());
    std::string reason;
    if (c.AsUser) {
      AsOrdinaryUser([&] { reason = FailedSave(name, Bytes("new")); });
    } else {
      reason = FailedSave(name, Bytes("new"));
    }
    EXPECT_EQ(reason, c.Reason);
    EXPECT_EQ(EntryCount(folder.Path()), entries);
    for (const char* kept : {"a.xls", "b.xls/inside", "notes"}) {
      std::error_code unreadable;
      // Only the files a case made are checked. The error_code form lets absent or unreachable
      // paths be skipped without throwing.
      if (std::filesystem::is_regular_file(folder.File(kept), unreadable)) {
        EXPECT_EQ(ReadWholeFile(folder.File(kept)), "kept") << kept;
      }
    }
  }
}

TEST(XlsReplaceFile, WriteFailingMidwayLeavesTheOldFileIntact) {
  TempFolder folder;
  const std::string name = folder.File("a.xls");
  WriteWholeFile(name, "old contents");
  {
    // A 1000-byte cap stops the 5000-byte save partway. The block ends the cap before the old file
    // is read back.
    const FileSizeCap cap(1000);
    EXPECT_EQ(FailedSave(name, std::vector<uint8_t>(5000, 0x41)), "файл слишком велик");
  }
  EXPECT_EQ(ReadWholeFile(name), "old contents");
  // One entry: no partly written file is left beside the original.
  EXPECT_EQ(EntryCount(folder.Path()), 1u);
}

// A file the user may write, in a folder where they may make no temporary file, is
// rewritten in place; a new content that cannot fit fails before the old one changes.
TEST(XlsReplaceFile, WritableFileInAFolderThatTakesNoNewFileIsRewrittenInPlace) {
  TempFolder folder;
  const std::string name = folder.File("a.xls");
  WriteWholeFile(name, "old contents, longer than the new");
  ASSERT_EQ(::chmod(name.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0555), 0);

  // The folder is 0555, so the user can make no temporary file there, yet the file itself is 0666
  // and writable.
  AsOrdinaryUser([&] { WriteFileReplacing(name, Bytes("new")); });
  EXPECT_EQ(ReadWholeFile(name), "new");
  EXPECT_EQ(Status(name).st_mode & 07777, 0666u);

  AsOrdinaryUser([&] {
    const FileSizeCap cap(1000);
    EXPECT_EQ(FailedSave(name, std::vector<uint8_t>(5000, 0x41)), "файл слишком велик");
  });
  // The oversized save failed before the earlier content changed, although this path writes into
  // the file itself.
  EXPECT_EQ(ReadWholeFile(name), "new");
  EXPECT_EQ(EntryCount(folder.Path()), 1u);
}
