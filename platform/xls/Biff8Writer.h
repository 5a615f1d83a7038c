#pragma once
// Writes a workbook as the BIFF8 record stream that an Excel 97-2003 file keeps in its
// compound-document stream "Workbook": the workbook globals (fonts, cell formats, the
// Normal style, the palette, the sheet list, the shared strings) followed by one
// substream per sheet (dimensions, rows, cells, window settings, merged areas).
// Texts are stored as 16-bit Unicode. The same workbook always gives the same bytes.
#include <cstdint>
#include <vector>

#include "platform/xls/Workbook.h"

namespace platform::xls {

// Throws WorkbookError for a workbook without sheets, two sheets of one name, or more
// cell formats than the format holds.
std::vector<uint8_t> WriteBiff8Stream(const Workbook& book);

}  // namespace platform::xls
