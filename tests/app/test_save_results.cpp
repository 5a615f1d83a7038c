// The save button: the results workbook written from what the window shows, read back
// with an independent reader, and what happens when a grid text or the file fails.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QDir>
#include <QLocale>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/BarDateCombo.h"
#include "app/BarEditItem.h"
#include "app/BarSpinEdit.h"
#include "app/ResultGrid.h"
#include "app/Unit1.h"
#include "tests/app/RecordingDialogs.h"
#include "tests/platform/OrdinaryUser.h"
#include "tests/platform/TempFolder.h"
#include "tests/platform/XlsDump.h"

namespace {

struct TRow {
  const char* Length;  // with a point as the decimal separator
  const char* Width;
};

// `text` written with the user's decimal separator, as the grids show numbers.
QString InUserFormat(const char* text) {
  return QString::fromLatin1(text).replace(u'.', QLocale::system().decimalPoint());
}

void Fill(TResultGrid& grid, const std::vector<TRow>& rows) {
  grid.ClearRows();
  for (const TRow& r : rows) {
    const int row = grid.AddRow();
    grid.SetCell(1, row, InUserFormat(r.Length));
    grid.SetCell(2, row, InUserFormat(r.Width));
  }
}

const std::vector<TRow> kTen = {{"5.3", "2.1"},  {"12.9", "3.7"},
                                {"0.1", "0.2"},  {"7", "4"},
                                {"6.25", "2.5"}, {"10.7", "1.3"},
                                {"8.8", "3.3"},  {"9.9", "2.9"},
                                {"11.1", "4.4"}, {"3.14159265358979", "0.05"}};
const std::vector<TRow> kFive = {
    {"4.2", "1.9"}, {"6", "2.6"}, {"5.5", "2.2"}, {"7.1", "3"}, {"6.6", "2.7"}};

// A window whose grids hold 10, 5 and 0 rows.
struct TFilledWindow {
  TFilledWindow() {
    Fill(*form.Grid1, kTen);
    Fill(*form.Grid2, kFive);
    form.BtnPost->SetEditValue(QStringLiteral("ООО «Нива»"));
    form.BtnDate->SetDate(QDate(2024, 3, 5));
    form.BtnNum->SetValue(-3);
  }

  // Clicks the save button with `file` chosen in the dialog.
  void Save(const std::string& file) {
    dialogs.NamesToSave.push_back(QString::fromStdString(file));
    form.BtnSave->trigger();
  }

  TRecordingDialogs dialogs;
  TForm1 form;
};

std::set<std::string> Entries(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// The dump line of a cell (rows and columns from 0).
std::string CellLine(int row, int column, const std::string& record, const std::string& value) {
  return "cell 0 " + std::to_string(row) + " " + std::to_string(column) + " " + record + " " +
         value;
}

// A number as the reader prints it (Python's repr of a float in plain notation).
std::string Repr(double value) {
  char buffer[32];
  std::string text(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
  return text.find('.') == std::string::npos ? text + ".0" : text;
}

std::string Repr(const char* pointText) {
  double value = 0;
  std::from_chars(pointText, pointText + std::strlen(pointText), value);
  return Repr(value);
}

// The lines of the data rows (sheet rows 8 and below) in the dump; a blank cell reads
// the same whether its record holds one blank or several.
std::set<std::string> DataRowLines(const std::set<std::string>& dump) {
  std::set<std::string> lines;
  for (std::string line : dump) {
    int row = -1, column = -1;
    if (std::sscanf(line.c_str(), "cell 0 %d %d", &row, &column) != 2 || row < 7) continue;
    const auto multi = line.find(" MULBLANK ");
    if (multi != std::string::npos) line.replace(multi, 10, " BLANK ");
    lines.insert(line);
  }
  return lines;
}

}  // namespace

TEST(SaveResults, CancelledDialogWritesNothingAndSaysNothing) {
  TempFolder folder;
  const QString previous = QDir::currentPath();
  QDir::setCurrent(QString::fromStdString(folder.Path().string()));
  TFilledWindow window;
  window.dialogs.NamesToSave.push_back(QString());  // the dialog's answer to Cancel
  window.form.BtnSave->trigger();
  QDir::setCurrent(previous);

  EXPECT_TRUE(window.dialogs.NamesToSave.empty()) << "the dialog was not asked";
  EXPECT_TRUE(window.dialogs.Errors.empty());
  EXPECT_TRUE(window.dialogs.Messages.empty());
  EXPECT_TRUE(Entries(folder.Path()).empty());
}

TEST(SaveResults, GridsOfTenFiveAndNoRowsReadBackAsNumbers) {
  TempFolder folder;
  TFilledWindow window;
  const std::string file = folder.File("results.xls");
  window.Save(file);
  ASSERT_TRUE(window.dialogs.Errors.empty()) << window.dialogs.Errors.front().toStdString();
  EXPECT_TRUE(window.dialogs.Messages.empty());

  const std::set<std::string> dump = DumpXls(file);
  EXPECT_TRUE(dump.count("sheet 0 Результаты измерений"));
  EXPECT_TRUE(dump.count(CellLine(1, 3, "LABELSST", "ООО «Нива»")));
  EXPECT_TRUE(dump.count(CellLine(2, 3, "LABELSST", window.form.BtnDate->Text().toStdString())));
  EXPECT_TRUE(dump.count(CellLine(4, 2, "LABELSST", "Образец №-3")));

  // n = 10: B holds 1 to 10; C and F the ten rows of grid 1; D and G the five rows of
  // grid 2, then blanks; E and H blanks; nothing below row 17.
  std::set<std::string> expected;
  for (int r = 0; r < 10; ++r) {
    const int row = 7 + r;
    expected.insert(CellLine(row, 1, "RK", Repr(r + 1.0)));
    expected.insert(CellLine(row, 2, "NUMBER", Repr(kTen[r].Length)));
    expected.insert(CellLine(row, 5, "NUMBER", Repr(kTen[r].Width)));
    if (r < 5) {
      expected.insert(CellLine(row, 3, "NUMBER", Repr(kFive[r].Length)));
      expected.insert(CellLine(row, 6, "NUMBER", Repr(kFive[r].Width)));
    } else {
      expected.insert(CellLine(row, 3, "BLANK", ""));
      expected.insert(CellLine(row, 6, "BLANK", ""));
    }
    expected.insert(CellLine(row, 4, "BLANK", ""));
    expected.insert(CellLine(row, 7, "BLANK", ""));
  }
  EXPECT_EQ(DataRowLines(dump), expected);
}

TEST(SaveResults, EmptyGridsAndEntriesStillWriteTheSheet) {
  TempFolder folder;
  TRecordingDialogs dialogs;
  TForm1 form;
  form.BtnNum->SetValue(1);
  const std::string file = folder.File("empty.xls");
  dialogs.NamesToSave.push_back(QString::fromStdString(file));
  form.BtnSave->trigger();
  ASSERT_TRUE(dialogs.Errors.empty()) << dialogs.Errors.front().toStdString();

  const std::set<std::string> dump = DumpXls(file);
  EXPECT_TRUE(dump.count(CellLine(1, 3, "BLANK", "")) || dump.count(CellLine(1, 3, "MULBLANK", "")))
      << "the empty supplier leaves D2 blank";
  EXPECT_TRUE(dump.count(CellLine(4, 2, "LABELSST", "Образец №1")));
  EXPECT_TRUE(DataRowLines(dump).empty());
}

TEST(SaveResults, TextThatIsNotANumberWritesNothing) {
  const std::string otherSeparator = QLocale::system().decimalPoint() == u'.' ? "5,3" : "5.3";
  const struct {
    const char* What;
    // Texts put over the filled grids: (grid 1 to 3, row, column 1 or 2, text).
    std::vector<std::tuple<int, int, int, std::string>> Bad;
    std::string Reported;
  } cases[] = {
      {"trailing letters", {{1, 4, 1, "5.3x"}}, "5.3x"},
      {"empty cell", {{2, 1, 2, ""}}, ""},
      {"the other separator", {{1, 0, 2, otherSeparator}}, otherSeparator},
      {"grid 1 before grid 2", {{2, 0, 1, "a"}, {1, 9, 2, "b"}}, "b"},
      {"length before width", {{1, 3, 2, "w"}, {1, 3, 1, "l"}}, "l"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TempFolder folder;
    const std::string existing = folder.File("existing.xls");
    WriteWholeFile(existing, "the results of yesterday");
    TFilledWindow window;
    TResultGrid* const grids[] = {window.form.Grid1, window.form.Grid2, window.form.Grid3};
    for (const auto& [grid, row, column, text] : c.Bad) {
      grids[grid - 1]->SetCell(column, row, QString::fromStdString(text));
    }

    window.Save(folder.File("new.xls"));
    window.Save(existing);

    const QString shown =
        QString::fromStdString("'" + c.Reported + "' is not a valid floating point value.");
    EXPECT_EQ(window.dialogs.Errors, (std::vector<QString>{shown, shown}));
    EXPECT_EQ(ReadWholeFile(existing), "the results of yesterday");
    EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"existing.xls"});
  }
}

TEST(SaveResults, FileThatCannotBeWrittenIsReportedAndTheOldOneKept) {
  TempFolder folder;
  const std::string existing = folder.File("results.xls");
  WriteWholeFile(existing, "the results of yesterday");
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0555), 0);
  const std::string missing = folder.File("no such folder/results.xls");

  TFilledWindow window;
  AsOrdinaryUser([&] {
    window.Save(existing);
    window.Save(missing);
  });

  ASSERT_EQ(window.dialogs.Errors.size(), 2u);
  const std::string names[] = {existing, missing};
  for (size_t k = 0; k < 2; ++k) {
    const std::string shown = window.dialogs.Errors[k].toStdString();
    SCOPED_TRACE(shown);
    // "Не удалось сохранить файл «<name>»: <reason>" with the full stop of the error box.
    const std::string reason = k == 0 ? "нет доступа." : "нет такой папки.";
    EXPECT_EQ(shown, "Не удалось сохранить файл «" + names[k] + "»: " + reason);
  }
  EXPECT_EQ(ReadWholeFile(existing), "the results of yesterday");
  EXPECT_EQ(Entries(folder.Path()), std::set<std::string>{"results.xls"});
}

TEST(SaveResults, SavingTwiceWritesTheSameFile) {
  TempFolder folder;
  TFilledWindow window;
  const std::string first = folder.File("first.xls");
  const std::string second = folder.File("second.xls");
  window.Save(first);
  const std::string written = ReadWholeFile(first);
  window.Save(second);
  window.Save(first);  // replacing the file of the first save
  ASSERT_TRUE(window.dialogs.Errors.empty()) << window.dialogs.Errors.front().toStdString();

  EXPECT_FALSE(written.empty());
  EXPECT_EQ(ReadWholeFile(second), written);
  EXPECT_EQ(ReadWholeFile(first), written);
}
