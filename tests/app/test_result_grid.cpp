// The result grid: row numbers of its own, text cells, nothing editable, and
// the tooltip for a cut-off text.
#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <stdexcept>

#include "app/ResultGrid.h"

// AddRow returns the new row's index from 0, while column 0 shows that row's number from 1. Cell
// and SetCell take the column first and the row second.
TEST(ResultGrid, NumbersItsRowsAndHoldsTextCells) {
  TResultGrid grid;
  EXPECT_EQ(grid.AddRow(), 0);
  EXPECT_EQ(grid.AddRow(), 1);
  EXPECT_EQ(grid.AddRow(), 2);
  grid.SetCell(1, 1, QStringLiteral("8,5"));
  grid.SetCell(2, 1, QStringLiteral("4,2"));
  EXPECT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(grid.Cell(0, 0), QStringLiteral("1"));
  EXPECT_EQ(grid.Cell(0, 2), QStringLiteral("3"));
  EXPECT_EQ(grid.Cell(1, 1), QStringLiteral("8,5"));
  EXPECT_EQ(grid.Cell(2, 1), QStringLiteral("4,2"));
  EXPECT_TRUE(grid.Cell(1, 0).isEmpty());
  EXPECT_EQ(grid.model()->index(2, 0).data().toString(), QStringLiteral("3"));

  // After ClearRows the numbering starts at 0 again, and a new row's text cells are empty rather
  // than keeping the cleared text.
  grid.ClearRows();
  EXPECT_EQ(grid.RowCount(), 0);
  EXPECT_EQ(grid.AddRow(), 0);
  EXPECT_TRUE(grid.Cell(1, 0).isEmpty());
}

// Only columns 1 and 2 take text. Column 0 (the row number), column 3, a row not yet added and a
// negative column all throw.
TEST(ResultGrid, CellsOutsideTheTextColumnsAreErrors) {
  TResultGrid grid;
  grid.AddRow();
  EXPECT_THROW(grid.SetCell(0, 0, QStringLiteral("7")), std::runtime_error);
  EXPECT_THROW(grid.SetCell(3, 0, QStringLiteral("7")), std::runtime_error);
  EXPECT_THROW(grid.Cell(1, 1), std::runtime_error);
  EXPECT_THROW(grid.Cell(-1, 0), std::runtime_error);
}

TEST(ResultGrid, CannotBeEditedSortedOrMultiplySelected) {
  TResultGrid grid;
  grid.AddRow();
  // The row-number column is checked along with the two text columns.
  for (int column = 0; column < 3; ++column) {
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, column)) & Qt::ItemIsEditable);
  }
  EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_FALSE(grid.isSortingEnabled());
  EXPECT_EQ(grid.selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_TRUE(grid.showGrid());
}

TEST(ResultGrid, ACutOffTextShowsWholeInATooltip) {
  TResultGrid grid;
  // With this width the long text in column 1 is cut off, while "1" and "4,2" fit.
  grid.resize(217, 200);
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  grid.AddRow();
  const QString longText = QStringLiteral("12345678901234567890,5");
  grid.SetCell(1, 0, longText);
  grid.SetCell(2, 0, QStringLiteral("4,2"));

  // Sends a tooltip help event to the viewport at the cell's centre and returns the tooltip's
  // text, or an empty string if none is shown.
  const auto hover = [&grid](int column) {
    // Hides any earlier tooltip so that its text is not read as this cell's.
    QToolTip::hideText();
    const QPoint at = grid.visualRect(grid.model()->index(0, column)).center();
    QHelpEvent event(QEvent::ToolTip, at, grid.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(grid.viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  // Hiding a tooltip takes a moment, so the texts that fit come first.
  EXPECT_TRUE(hover(2).isEmpty());
  EXPECT_TRUE(hover(0).isEmpty());
  EXPECT_EQ(hover(1), longText);
}
