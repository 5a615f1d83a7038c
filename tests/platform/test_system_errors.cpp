// The reasons of failed file operations: the loader and the workbook writer give the
// same Russian words for the same failure, whatever the locale.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "PeakMemory.h"
#include "TempFolder.h"
#include "platform/xls/Errors.h"
#include "platform/xls/ReplaceFile.h"

namespace {

std::string SaveMessage(const std::string& path) {
  try {
    platform::xls::WriteFileReplacing(path, std::vector<uint8_t>{1, 2, 3});
  } catch (const platform::xls::SaveError& e) {
    return e.what();
  }
  return "(saved)";
}

}  // namespace

TEST(SystemErrors, LoaderAndWriterNameTheSameReasons) {
  TempFolder folder;
  std::filesystem::create_symlink("b.bmp", folder.Path() / "a.bmp");
  std::filesystem::create_symlink("a.bmp", folder.Path() / "b.bmp");
  const struct {
    std::string Path;
    std::string Reason;
  } cases[] = {
      {folder.File(std::string(300, 'x') + ".bmp"), "слишком длинное имя файла"},
      {folder.File("a.bmp"), "слишком много символических ссылок в пути"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(testimage::LoadError(c.Path), "Не удалось открыть файл «" + c.Path + "»: " + c.Reason);
    EXPECT_EQ(SaveMessage(c.Path), "Не удалось сохранить файл «" + c.Path + "»: " + c.Reason);
  }
}
