#include "platform/xls/Biff8Writer.h"

#include <algorithm>
#include <bit>
#include <map>
#include <set>

#include "platform/xls/Errors.h"
#include "platform/xls/Utf16.h"

namespace platform::xls {

namespace {

// Record identifiers.
constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kCodePage = 0x0042;
constexpr uint16_t kWindow1 = 0x003D;
constexpr uint16_t kFont = 0x0031;
constexpr uint16_t kXf = 0x00E0;
constexpr uint16_t kStyle = 0x0293;
constexpr uint16_t kPalette = 0x0092;
constexpr uint16_t kBoundSheet = 0x0085;
constexpr uint16_t kSst = 0x00FC;
constexpr uint16_t kContinue = 0x003C;
constexpr uint16_t kExtSst = 0x00FF;
constexpr uint16_t kDimensions = 0x0200;
constexpr uint16_t kRow = 0x0208;
constexpr uint16_t kLabelSst = 0x00FD;
constexpr uint16_t kNumber = 0x0203;
constexpr uint16_t kRk = 0x027E;
constexpr uint16_t kBlank = 0x0201;
constexpr uint16_t kMulBlank = 0x00BE;
constexpr uint16_t kWindow2 = 0x023E;
constexpr uint16_t kMergedCells = 0x00E5;

// The longest record body; longer contents continue in CONTINUE records.
constexpr size_t kMaxRecordData = 8224;
// Excel expects the 15 style formats first; the 16th is the default cell format.
constexpr uint16_t kStyleXfCount = 15;
constexpr uint16_t kDefaultCellXf = 15;
// The most format (XF) records an Excel 97-2003 workbook may hold.
constexpr size_t kMaxXfCount = 4050;
constexpr uint16_t kAutomaticColour = 64;   // lines in the window text colour
constexpr uint16_t kBackgroundColour = 65;  // the window background
constexpr uint16_t kFontHeight = 200;       // 10 points, in twentieths of a point
constexpr uint8_t kCyrillicCharSet = 204;
constexpr int32_t kRowsPerBlock = 32;
constexpr size_t kMaxMergesPerRecord = 1027;

// A record body, little-endian.
class Bytes {
 public:
  Bytes& U8(uint8_t v) {
    data_.push_back(v);
    return *this;
  }
  Bytes& U16(uint16_t v) { return U8(static_cast<uint8_t>(v)).U8(static_cast<uint8_t>(v >> 8)); }
  Bytes& U32(uint32_t v) {
    return U16(static_cast<uint16_t>(v)).U16(static_cast<uint16_t>(v >> 16));
  }
  Bytes& F64(double v) {
    const auto bits = std::bit_cast<uint64_t>(v);
    return U32(static_cast<uint32_t>(bits)).U32(static_cast<uint32_t>(bits >> 32));
  }
  Bytes& Chars(std::u16string_view text) {
    for (const char16_t c : text) U16(c);
    return *this;
  }
  // A text with an 8-bit length, stored uncompressed (16-bit).
  Bytes& ShortText(std::u16string_view text) {
    return U8(static_cast<uint8_t>(text.size())).U8(0x01).Chars(text);
  }
  size_t Size() const { return data_.size(); }
  const std::vector<uint8_t>& Data() const { return data_; }

 private:
  std::vector<uint8_t> data_;
};

// The records written so far; positions are offsets in the "Workbook" stream.
class RecordStream {
 public:
  void Add(uint16_t id, const Bytes& body) {
    Bytes header;
    header.U16(id).U16(static_cast<uint16_t>(body.Size()));
    Append(header);
    Append(body);
  }
  void Append(const RecordStream& other) { Append(other.data_); }
  size_t Position() const { return data_.size(); }
  void PatchU32(size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) data_[at + k] = static_cast<uint8_t>(v >> (8 * k));
  }
  std::vector<uint8_t> Take() { return std::move(data_); }

 private:
  void Append(const Bytes& b) { Append(b.Data()); }
  void Append(const std::vector<uint8_t>& b) { data_.insert(data_.end(), b.begin(), b.end()); }

  std::vector<uint8_t> data_;
};

void AddBof(RecordStream& out, uint16_t substreamType) {
  Bytes b;
  // BIFF8, build 3515 of 1996, no file history flags, lowest version BIFF8.
  b.U16(0x0600).U16(substreamType).U16(0x0DBB).U16(0x07CC).U32(0).U32(0x0006);
  out.Add(kBof, b);
}

void AddEof(RecordStream& out) {
  out.Add(kEof, Bytes());
}

// A written cell: one with a value, or a blank one whose format differs from the default.
bool IsWritten(const Cell& cell) {
  return !std::holds_alternative<std::monostate>(cell.Value) || cell.Format != CellFormat{};
}

// ---- fonts and cell formats ----

struct FontKey {
  std::string Name;
  bool Bold = false;
  bool Italic = false;

  friend auto operator<=>(const FontKey&, const FontKey&) = default;
};

FontKey FontOf(const CellFormat& f) {
  return FontKey{f.FontName, f.Bold, f.Italic};
}

// The fonts and cell formats the workbook uses, numbered in the order of first use.
class FormatTable {
 public:
  explicit FormatTable(const Workbook& book) {
    for (int32_t s = 1; s <= book.SheetCount(); ++s) {
      for (const auto& [address, cell] : book.Sheet(s).UsedCells()) {
        if (cell.Format != CellFormat{}) Add(cell.Format);
      }
    }
    if (kStyleXfCount + 1 + formats_.size() > kMaxXfCount) {
      throw WorkbookError("Слишком много различных форматов ячеек");
    }
  }

  // Fonts beyond the default font, in record order after the four default copies.
  const std::vector<FontKey>& ExtraFonts() const { return fonts_; }
  // Cell formats beyond the default one, in record order after it.
  const std::vector<CellFormat>& ExtraFormats() const { return formats_; }

  uint16_t XfIndex(const CellFormat& f) const {
    if (f == CellFormat{}) return kDefaultCellXf;
    return static_cast<uint16_t>(kDefaultCellXf + 1 + formatIndex_.at(f));
  }

  // The font index a cell format refers to. Font records 0 to 3 are copies of the
  // default font; the format has no font index 4, so the record after them is font 5.
  uint16_t FontIndex(const FontKey& key) const {
    if (key == FontOf(CellFormat{})) return 0;
    return static_cast<uint16_t>(5 + fontIndex_.at(key));
  }

 private:
  void Add(const CellFormat& f) {
    if (formatIndex_.emplace(f, formats_.size()).second) formats_.push_back(f);
    const FontKey key = FontOf(f);
    if (key != FontOf(CellFormat{}) && fontIndex_.emplace(key, fonts_.size()).second) {
      fonts_.push_back(key);
    }
  }

  std::vector<FontKey> fonts_;
  std::map<FontKey, size_t> fontIndex_;
  std::vector<CellFormat> formats_;
  std::map<CellFormat, size_t> formatIndex_;
};

void AddFont(RecordStream& out, const FontKey& key) {
  Bytes b;
  b.U16(kFontHeight).U16(key.Italic ? 0x0002 : 0x0000).U16(0x7FFF);  // colour: automatic
  b.U16(key.Bold ? 700 : 400).U16(0).U8(0).U8(0).U8(kCyrillicCharSet).U8(0);
  b.ShortText(ToUtf16(key.Name));
  out.Add(kFont, b);
}

uint32_t LineColour(LineStyle style) {
  return style == LineStyle::None ? 0 : kAutomaticColour;
}

// typeAndParent: protection, style flag and parent format; usedGroups: which attribute
// groups this format defines (for a cell format) or leaves undefined (for a style).
void AddXf(RecordStream& out, uint16_t font, const CellFormat& f, uint16_t typeAndParent,
           uint8_t usedGroups) {
  const auto style = [](LineStyle s) { return static_cast<uint32_t>(s); };
  const uint32_t lines = style(f.Left) | style(f.Right) << 4 | style(f.Top) << 8 |
                         style(f.Bottom) << 12 | LineColour(f.Left) << 16 |
                         LineColour(f.Right) << 23;
  const uint32_t pattern = f.FillColourIndex ? 1 : 0;
  const uint32_t moreLines = LineColour(f.Top) | LineColour(f.Bottom) << 7 | pattern << 26;
  const uint16_t fore = f.FillColourIndex ? *f.FillColourIndex : kAutomaticColour;
  const uint16_t back = f.FillColourIndex ? kAutomaticColour : kBackgroundColour;
  Bytes b;
  b.U16(font).U16(0).U16(typeAndParent);  // number format 0: General
  b.U8(static_cast<uint8_t>(static_cast<uint8_t>(f.Horizontal) | static_cast<uint8_t>(f.Vertical)
                                                                     << 4));
  b.U8(0).U8(0).U8(usedGroups);
  b.U32(lines).U32(moreLines).U16(static_cast<uint16_t>(fore | back << 7));
  out.Add(kXf, b);
}

void AddFormats(RecordStream& out, const FormatTable& table) {
  for (int k = 0; k < 4; ++k) AddFont(out, FontOf(CellFormat{}));
  for (const FontKey& key : table.ExtraFonts()) AddFont(out, key);

  // Style 0 is Normal and defines everything; styles 1 to 14 define the font only.
  const CellFormat normal;
  AddXf(out, 0, normal, 0xFFF5, 0x00);
  for (int k = 1; k < kStyleXfCount; ++k) AddXf(out, 0, normal, 0xFFF5, 0xF4);
  // Cell formats: locked, parent style 0; a non-default one defines all but the number
  // format itself.
  AddXf(out, 0, normal, 0x0001, 0x00);
  for (const CellFormat& f : table.ExtraFormats()) {
    AddXf(out, table.FontIndex(FontOf(f)), f, 0x0001, 0xF8);
  }

  Bytes normalStyle;
  normalStyle.U16(0x8000).U8(0).U8(0xFF);  // built-in style 0 (Normal) on format 0
  out.Add(kStyle, normalStyle);

  Bytes palette;
  palette.U16(static_cast<uint16_t>(kStandardPalette.size()));
  for (const Rgb& c : kStandardPalette) palette.U8(c.Red).U8(c.Green).U8(c.Blue).U8(0);
  out.Add(kPalette, palette);
}

// ---- shared strings ----

// Every distinct text of the workbook once, numbered in the order of first use.
class StringTable {
 public:
  explicit StringTable(const Workbook& book) {
    for (int32_t s = 1; s <= book.SheetCount(); ++s) {
      for (const auto& [address, cell] : book.Sheet(s).UsedCells()) {
        if (const auto* text = std::get_if<std::string>(&cell.Value)) {
          ++total_;
          if (index_.emplace(*text, texts_.size()).second) texts_.push_back(ToUtf16(*text));
        }
      }
    }
  }

  uint32_t IndexOf(const std::string& text) const { return static_cast<uint32_t>(index_.at(text)); }
  uint32_t Total() const { return total_; }
  const std::vector<std::u16string>& Texts() const { return texts_; }

 private:
  std::vector<std::u16string> texts_;
  std::map<std::string, size_t> index_;
  uint32_t total_ = 0;
};

// Writes the SST record and its CONTINUE records, then EXTSST. A text never splits its
// 3-byte header or a character; a text continued in a new record starts it with the
// 16-bit flag byte again.
class SstWriter {
 public:
  explicit SstWriter(RecordStream& out) : out_(out) {}

  void Write(const StringTable& table) {
    const auto& texts = table.Texts();
    bucketSize_ = std::max<size_t>(8, (texts.size() + 127) / 128);
    recordId_ = kSst;
    recordStart_ = out_.Position();
    body_.U32(table.Total()).U32(static_cast<uint32_t>(texts.size()));
    for (size_t k = 0; k < texts.size(); ++k) WriteText(texts[k], k % bucketSize_ == 0);
    Flush();

    Bytes ext;
    ext.U16(static_cast<uint16_t>(bucketSize_));
    for (const auto& [position, offset] : buckets_) ext.U32(position).U16(offset).U16(0);
    out_.Add(kExtSst, ext);
  }

 private:
  void WriteText(std::u16string_view text, bool startsBucket) {
    const size_t header = 3;
    const size_t firstPiece = text.empty() ? 0 : 2;
    if (body_.Size() + header + firstPiece > kMaxRecordData) StartContinue();
    if (startsBucket) {
      const size_t offset = 4 + body_.Size();  // counted from the record header
      buckets_.emplace_back(static_cast<uint32_t>(recordStart_ + offset),
                            static_cast<uint16_t>(offset));
    }
    body_.U16(static_cast<uint16_t>(text.size())).U8(0x01);
    while (!text.empty()) {
      size_t room = (kMaxRecordData - body_.Size()) / 2;
      if (room == 0) {
        StartContinue();
        body_.U8(0x01);
        room = (kMaxRecordData - body_.Size()) / 2;
      }
      const size_t take = std::min(room, text.size());
      body_.Chars(text.substr(0, take));
      text.remove_prefix(take);
    }
  }

  void StartContinue() {
    Flush();
    recordId_ = kContinue;
    recordStart_ = out_.Position();
  }

  void Flush() {
    out_.Add(recordId_, body_);
    body_ = Bytes();
  }

  RecordStream& out_;
  Bytes body_;
  uint16_t recordId_ = kSst;
  size_t recordStart_ = 0;
  size_t bucketSize_ = 8;
  std::vector<std::pair<uint32_t, uint16_t>> buckets_;
};

// ---- workbook globals ----

void AddWindow1(RecordStream& out) {
  Bytes b;
  // Position and size in twips; scroll bars and sheet tabs shown; sheet 1 active.
  b.U16(0).U16(0).U16(15000).U16(9000).U16(0x0038).U16(0).U16(0).U16(1).U16(600);
  out.Add(kWindow1, b);
}

// Adds one BOUNDSHEET per sheet and returns where each one's stream offset goes.
std::vector<size_t> AddSheetList(RecordStream& out, const Workbook& book) {
  std::vector<size_t> offsetPositions;
  std::set<std::u16string> names;
  for (int32_t s = 1; s <= book.SheetCount(); ++s) {
    const std::u16string name = ToUtf16(book.Sheet(s).Name());
    if (!names.insert(name).second) {
      throw WorkbookError("Два листа книги названы \"" + book.Sheet(s).Name() + "\"");
    }
    offsetPositions.push_back(out.Position() + 4);
    Bytes b;
    b.U32(0).U16(0x0000).ShortText(name);  // a visible worksheet
    out.Add(kBoundSheet, b);
  }
  return offsetPositions;
}

// ---- one sheet ----

class SheetWriter {
 public:
  SheetWriter(const Worksheet& sheet, bool active, const FormatTable& formats,
              const StringTable& strings)
      : sheet_(sheet), active_(active), formats_(formats), strings_(strings) {
    for (const auto& [address, cell] : sheet.UsedCells()) {
      if (IsWritten(cell)) written_.emplace_back(address, &cell);
    }
  }

  RecordStream Write() {
    RecordStream out;
    AddBof(out, 0x0010);
    AddDimensions(out);
    for (size_t k = 0; k < written_.size();) k = AddRowBlock(out, k);
    AddWindow2(out);
    AddMergedCells(out);
    AddEof(out);
    return out;
  }

 private:
  using Entry = std::pair<CellAddress, const Cell*>;

  void AddDimensions(RecordStream& out) const {
    uint32_t firstRow = 0, endRow = 0;
    uint16_t firstColumn = 0, endColumn = 0;
    if (!written_.empty()) {
      firstRow = static_cast<uint32_t>(written_.front().first.Row - 1);
      endRow = static_cast<uint32_t>(written_.back().first.Row);
      const auto [minC, maxC] = std::minmax_element(
          written_.begin(), written_.end(),
          [](const Entry& a, const Entry& b) { return a.first.Column < b.first.Column; });
      firstColumn = static_cast<uint16_t>(minC->first.Column - 1);
      endColumn = static_cast<uint16_t>(maxC->first.Column);
    }
    Bytes b;
    b.U32(firstRow).U32(endRow).U16(firstColumn).U16(endColumn).U16(0);
    out.Add(kDimensions, b);
  }

  // Writes the rows of one block of 32 (their ROW records, then their cells) starting
  // at written_[begin]; returns the index after the block.
  size_t AddRowBlock(RecordStream& out, size_t begin) const {
    const int32_t block = (written_[begin].first.Row - 1) / kRowsPerBlock;
    size_t end = begin;
    while (end < written_.size() && (written_[end].first.Row - 1) / kRowsPerBlock == block) ++end;
    for (size_t k = begin; k < end;) {
      size_t rowEnd = k;
      while (rowEnd < end && written_[rowEnd].first.Row == written_[k].first.Row) ++rowEnd;
      AddRow(out, written_[k].first.Row, written_[k].first.Column,
             written_[rowEnd - 1].first.Column);
      k = rowEnd;
    }
    for (size_t k = begin; k < end;) k = AddCells(out, k, end);
    return end;
  }

  static void AddRow(RecordStream& out, int32_t row, int32_t firstColumn, int32_t lastColumn) {
    Bytes b;
    b.U16(static_cast<uint16_t>(row - 1)).U16(static_cast<uint16_t>(firstColumn - 1));
    b.U16(static_cast<uint16_t>(lastColumn));
    // Default height 12.75 pt, fitted to the contents; the always-set flag bit 8.
    b.U16(0x00FF).U16(0).U16(0).U16(0x0100).U16(kDefaultCellXf);
    out.Add(kRow, b);
  }

  // Writes the cell written_[k], or the run of adjacent blanks starting there; returns
  // the index after what was written.
  size_t AddCells(RecordStream& out, size_t k, size_t end) const {
    const auto& [address, cell] = written_[k];
    Bytes b;
    b.U16(static_cast<uint16_t>(address.Row - 1)).U16(static_cast<uint16_t>(address.Column - 1));
    const uint16_t xf = formats_.XfIndex(cell->Format);
    if (const auto* text = std::get_if<std::string>(&cell->Value)) {
      b.U16(xf).U32(strings_.IndexOf(*text));
      out.Add(kLabelSst, b);
    } else if (const auto* number = std::get_if<double>(&cell->Value)) {
      b.U16(xf).F64(*number);
      out.Add(kNumber, b);
    } else if (const auto* integer = std::get_if<int32_t>(&cell->Value)) {
      // An RK value holds a 30-bit integer; larger ones are stored as 64-bit floats.
      if (*integer >= -(1 << 29) && *integer < (1 << 29)) {
        b.U16(xf).U32(static_cast<uint32_t>(*integer) << 2 | 0x2);
        out.Add(kRk, b);
      } else {
        b.U16(xf).F64(*integer);
        out.Add(kNumber, b);
      }
    } else {
      size_t runEnd = k + 1;
      while (runEnd < end && IsBlankNextTo(written_[runEnd - 1], written_[runEnd])) ++runEnd;
      if (runEnd == k + 1) {
        b.U16(xf);
        out.Add(kBlank, b);
      } else {
        for (size_t j = k; j < runEnd; ++j) b.U16(formats_.XfIndex(written_[j].second->Format));
        b.U16(static_cast<uint16_t>(written_[runEnd - 1].first.Column - 1));
        out.Add(kMulBlank, b);
      }
      return runEnd;
    }
    return k + 1;
  }

  static bool IsBlankNextTo(const Entry& previous, const Entry& next) {
    return std::holds_alternative<std::monostate>(next.second->Value) &&
           next.first.Row == previous.first.Row && next.first.Column == previous.first.Column + 1;
  }

  void AddWindow2(RecordStream& out) const {
    // Grid lines, headings, zeros, automatic grid colour, outline symbols; the active
    // sheet is also selected and shown.
    const uint16_t flags = active_ ? 0x06B6 : 0x00B6;
    Bytes b;
    b.U16(flags).U16(0).U16(0).U16(kAutomaticColour).U16(0).U16(0).U16(0).U32(0);
    out.Add(kWindow2, b);
  }

  void AddMergedCells(RecordStream& out) const {
    const auto& merged = sheet_.MergedAreas();
    for (size_t first = 0; first < merged.size(); first += kMaxMergesPerRecord) {
      const size_t count = std::min(kMaxMergesPerRecord, merged.size() - first);
      Bytes b;
      b.U16(static_cast<uint16_t>(count));
      for (size_t k = first; k < first + count; ++k) {
        const Area& a = merged[k];
        b.U16(static_cast<uint16_t>(a.First.Row - 1)).U16(static_cast<uint16_t>(a.Last.Row - 1));
        b.U16(static_cast<uint16_t>(a.First.Column - 1));
        b.U16(static_cast<uint16_t>(a.Last.Column - 1));
      }
      out.Add(kMergedCells, b);
    }
  }

  const Worksheet& sheet_;
  bool active_;
  const FormatTable& formats_;
  const StringTable& strings_;
  std::vector<Entry> written_;
};

}  // namespace

std::vector<uint8_t> WriteBiff8Stream(const Workbook& book) {
  if (book.SheetCount() == 0) throw WorkbookError("В книге нет ни одного листа");
  const FormatTable formats(book);
  const StringTable strings(book);

  RecordStream globals;
  AddBof(globals, 0x0005);
  Bytes codePage;
  codePage.U16(1200);  // texts are UTF-16
  globals.Add(kCodePage, codePage);
  AddWindow1(globals);
  AddFormats(globals, formats);
  const std::vector<size_t> sheetOffsets = AddSheetList(globals, book);
  SstWriter(globals).Write(strings);
  AddEof(globals);

  RecordStream stream = std::move(globals);
  for (int32_t s = 1; s <= book.SheetCount(); ++s) {
    stream.PatchU32(sheetOffsets[static_cast<size_t>(s - 1)],
                    static_cast<uint32_t>(stream.Position()));
    stream.Append(SheetWriter(book.Sheet(s), s == 1, formats, strings).Write());
  }
  return stream.Take();
}

}  // namespace platform::xls
