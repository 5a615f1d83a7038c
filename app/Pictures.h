#pragma once
// The window's pictures, drawn in code: the 32 x 32 opening folder and
// diskette of the large buttons, the 16 x 16 calendar of the date item and
// the 16 x 16 digits of the tabs. Button pictures carry a faded copy for the
// disabled state.
#include <QIcon>
#include <QPixmap>

QIcon FolderPicture();
QIcon DiskettePicture();
QPixmap CalendarPicture();
// The tab picture of sheet `digit` (1 to 3).
QIcon DigitPicture(int digit);
