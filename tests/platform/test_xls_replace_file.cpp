#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <vector>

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
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

// Saves and expects a SaveError whose message names the file; returns the message.
std::string FailedSave(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  try {
    WriteFileReplacing(fileName, bytes);
  } catch (const SaveError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("Не удалось сохранить файл " + fileName + ": "), std::string::npos)
        << message;
    return message;
  }
  ADD_FAILURE() << "saving " << fileName << " did not fail";
  return {};
}

}  // namespace

TEST(XlsReplaceFile, CreatesAndReplacesWholeFilesKeepingPermissions) {
  TempFolder folder;
  const std::string name = folder.File("a.xls");
  WriteFileReplacing(name, Bytes("first version, longer"));
  EXPECT_EQ(ReadWholeFile(name), "first version, longer");
  ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
  WriteFileReplacing(name, Bytes("second"));
  EXPECT_EQ(ReadWholeFile(name), "second");
  struct stat info {};
  ASSERT_EQ(::stat(name.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(EntryCount(folder.Path()), 1u);  // no temporary file left behind
}

TEST(XlsReplaceFile, MissingFolderOrFolderAsTargetFailsWithoutTouchingAnything) {
  TempFolder folder;
  FailedSave(folder.File("no such folder/a.xls"), Bytes("x"));
  FailedSave("", Bytes("x"));
  // A folder of that name: the final rename fails, and the folder stays as it was.
  std::filesystem::create_directory(folder.Path() / "b.xls");
  WriteWholeFile(folder.File("b.xls/inside"), "kept");
  FailedSave(folder.File("b.xls"), Bytes("x"));
  EXPECT_EQ(ReadWholeFile(folder.File("b.xls/inside")), "kept");
  EXPECT_EQ(EntryCount(folder.Path()), 1u);
}

TEST(XlsReplaceFile, WriteFailingMidwayLeavesTheOldFileIntact) {
  TempFolder folder;
  const std::string name = folder.File("a.xls");
  WriteWholeFile(name, "old contents");
  // Cap the size of written files so the write fails part of the way through.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit capped = saved;
  capped.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &capped), 0);
  FailedSave(name, std::vector<uint8_t>(5000, 0x41));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(ReadWholeFile(name), "old contents");
  EXPECT_EQ(EntryCount(folder.Path()), 1u);
}

TEST(XlsReplaceFileDeathTest, WriteProtectedFolderLeavesTheOldFileIntact) {
  TempFolder folder;
  const std::string name = folder.File("a.xls");
  WriteWholeFile(name, "old contents");
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(name.c_str(), 0666), 0);
  // The folder is write-protected for anyone but its owner. The save runs in a child
  // process as an ordinary user (when the tests run as root, which ignores permissions).
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(3);
        if (::geteuid() != 0) ::chmod(folder.Path().c_str(), 0555);
        try {
          WriteFileReplacing(name, Bytes("new"));
        } catch (const SaveError& e) {
          const bool named = std::string(e.what()).find(name) != std::string::npos;
          std::_Exit(named ? 0 : 2);
        }
        std::_Exit(1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadWholeFile(name), "old contents");
  EXPECT_EQ(EntryCount(folder.Path()), 1u);
}
