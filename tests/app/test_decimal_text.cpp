// Numbers in the grid and the captions with the user's decimal separator.
// ctest runs these tests once more under a Russian locale, whose separator
// is a comma.
#include <gtest/gtest.h>

#include <QLocale>

#include "app/DecimalText.h"
#include "app/ResultGrid.h"
#include "platform/rtl/NumberText.h"

TEST(DecimalText, UsesTheSystemLocalesSeparator) {
  const QString separator = QLocale::system().decimalPoint();
  ASSERT_EQ(separator.size(), 1);
  EXPECT_EQ(UserDecimalSeparator(), separator.front().toLatin1());
  EXPECT_EQ(FloatToUserText(8.5), QStringLiteral("8") + separator + QStringLiteral("5"));
  EXPECT_EQ(FloatToUserText(10.0), QStringLiteral("10"));
  EXPECT_EQ(UserTextToFloat(QStringLiteral("4") + separator + QStringLiteral("2")), 4.2);
  if (QLocale::system().language() == QLocale::Russian) {
    EXPECT_EQ(FloatToUserText(8.5), QStringLiteral("8,5"));
    EXPECT_THROW(UserTextToFloat(QStringLiteral("8.5")), platform::rtl::EConvertError);
  }
}

TEST(DecimalText, TheGridStoresTextAndReadsItBack) {
  TResultGrid grid;
  const int row = grid.AddRow();
  grid.SetCellFloat(1, row, 12 * 0.1);  // the double just above 1.2 reads 1.2
  grid.SetCellFloat(2, row, 10.0);
  EXPECT_EQ(grid.Cell(1, row), FloatToUserText(1.2));
  EXPECT_EQ(grid.Cell(2, row), QStringLiteral("10"));
  EXPECT_EQ(grid.CellFloat(1, row), 1.2);
  EXPECT_EQ(grid.CellFloat(2, row), 10.0);

  grid.SetCell(1, row, QStringLiteral("4 x 2"));
  try {
    grid.CellFloat(1, row);
    FAIL() << "no error for a text that is not a number";
  } catch (const platform::rtl::EConvertError& error) {
    EXPECT_STREQ(error.what(), "'4 x 2' is not a valid floating point value");
  }
  EXPECT_THROW(grid.SetCellFloat(0, row, 1.0), std::runtime_error);
}
