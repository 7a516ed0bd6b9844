#include "document/file/TableSections.h"

#include <array>
#include <charconv>
#include <utility>
#include <vector>

#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "document/elements/ConnectionText.h"
#include "foundation/container/BinaryConfigFile.h"
#include "foundation/services/MainWindowServices.h"
#include "foundation/text/Fonts.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/conversion/NumberText.h"

namespace {

constexpr int FullLineFields = 21;
constexpr uint8_t ProvisionalAxisMark = 3;

// The fields of a column line with their ranges on reading.
constexpr std::array<TCsvFieldDef, FullLineFields> ColumnLineFields = {{
    {cfText, {}, 0, 0},      // 1 name
    {cfText, {}, 0, 0},      // 2 unit text
    {cfText, {}, 0, 0},      // 3 connection text
    {cfByte, {}, 0, 255},    // 4 decimals
    {cfFloat, {}, 0, 0},     // 5 minimum
    {cfFloat, {}, 0, 0},     // 6 maximum
    {cfByte, {}, 0, 9},      // 7 colour
    {cfByte, {}, 0, 2},      // 8 line kind, short range
    {cfByte, {}, 0, 10},     // 9 marker, short range
    {cfByte, {}, 0, 1},      // 10 flag kept with the column
    {cfByte, {}, 1, 8},      // 11 column number
    {cfByte, {}, 0, 1},      // 12 hidden
    {cfByte, {}, 0, 1},      // 13 name follows the sensor
    {cfByte, {}, 0, 1},      // 14 unit follows the sensor
    {cfByte, {}, 0, 1},      // 15 reserved
    {cfByte, {}, 0, 2},      // 16 axis role
    {cfByte, {}, 0, 255},    // 17 second colour
    {cfInteger, {}, 1, 32767},  // 18 line width
    {cfByte, {}, 0, 4},      // 19 line kind
    {cfByte, {}, 0, 6},      // 20 time unit
    {cfByte, {}, 0, 32},     // 21 marker
}};

bool AcceptedFieldCount(int n) {
  switch (n) {
    case 4: case 9: case 10: case 11: case 12: case 14: case 15: case 16: case 17: case 18: case 19: case 20:
      return true;
    default:
      return n >= FullLineFields;
  }
}

uint8_t ByteField(const std::vector<TCsvValue>& r, int field) { return std::get<uint8_t>(r[field - 1]); }

// A value-list source in a line's connection field, told without the box the old form shows.
bool IsValueListText(const std::string& Text) { return Text == "*" || Text == "%"; }

// The connection field (field 3) of a line; false for a line too short to have one.
bool ConnectionField(const std::string& Line, std::string& Text) {
  std::vector<TCsvValue> record;
  if (!ParseCsvRecord(Line, record, std::span(ColumnLineFields).first(3), 3)) return false;
  Text = std::get<std::string>(record[2]);
  return true;
}

std::string ColumnKey(int32_t I) { return "Column" + std::to_string(I); }

// One nil entry per value-list column line of a section whose table is not read.
std::vector<TColumnType*> UnreadValueListLines(tBinaryConfigFile& File, const std::string& Section) {
  std::vector<TColumnType*> lines;
  for (int32_t i = 1;; ++i) {
    const std::string line = File.ReadString(Section, ColumnKey(i), "");
    if (line.empty()) break;
    std::string connection;
    if (ConnectionField(line, connection) && IsValueListText(connection)) lines.push_back(nullptr);
  }
  return lines;
}

std::string FloatField(double Value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, Value, std::chars_format::general, 15);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string TableSectionName(const std::string& Name) { return std::string("Table", 5) + '\0' + Name; }

int ColumnLineFieldCount(std::string_view Line) {
  int commas = 0;
  bool inside = false;
  for (size_t i = 0; i < Line.size(); ++i) {
    const char c = Line[i];
    if (c == '"') {
      if (inside && i + 1 < Line.size() && Line[i + 1] == '"') {
        ++i;
        continue;
      }
      inside = !inside;
    } else if (c == ',' && !inside) {
      ++commas;
    }
  }
  return commas + 1;
}

bool ParseColumnLine(const std::string& Line, std::unique_ptr<TColumnType>& Column, const lanTXTtype* Keywords,
                     bool& ACarriesAxisRole) {
  Column.reset();
  ACarriesAxisRole = false;
  const int fields = ColumnLineFieldCount(Line);
  if (!AcceptedFieldCount(fields)) return false;
  const int read = std::min(fields, FullLineFields);
  std::vector<TCsvValue> r;
  if (!ParseCsvRecord(Line, r, ColumnLineFields, read)) return false;

  const std::string& name = std::get<std::string>(r[0]);
  const std::string& unitText = std::get<std::string>(r[1]);
  const std::string& connection = std::get<std::string>(r[2]);
  const uint8_t decimals = ByteField(r, 4);
  double minimum = 0.0, maximum = 0.0;
  uint8_t colour = 1, shortLineKind = 1, shortMarker = 0;
  if (read >= 9) {
    minimum = std::get<double>(r[4]);
    maximum = std::get<double>(r[5]);
    colour = ByteField(r, 7);
    shortLineKind = ByteField(r, 8);
    shortMarker = ByteField(r, 9);
  }
  const uint8_t flag = read >= 10 ? ByteField(r, 10) : 0;
  const uint8_t number = read >= 11 ? ByteField(r, 11) : 0;
  const bool hidden = read >= 12 && ByteField(r, 12) != 0;
  const bool nameFromSensor = read >= 14 && ByteField(r, 13) != 0;
  const bool unitFromSensor = read >= 14 && ByteField(r, 14) != 0;
  ACarriesAxisRole = read >= 16;
  const uint8_t axisRole = read >= 16 ? ByteField(r, 16) : ProvisionalAxisMark;
  uint8_t secondColour = read >= 17 ? ByteField(r, 17) : colour;
  if (secondColour > 9) secondColour = colour;
  const int32_t width = read >= 18 ? std::get<int32_t>(r[17]) : 1;
  const uint8_t lineKind = read >= 19 ? ByteField(r, 19) : shortLineKind;
  const uint8_t marker = read >= FullLineFields ? ByteField(r, 21) : shortMarker;

  // An empty field is what the writer leaves for a manual-input column and one without source:
  // both read back as a column without source.
  std::unique_ptr<TChanDescription> source = TextToChanDescription(connection);
  // The 20-field form is read as the full one, its marker from the short field.
  if (read >= 20) {
    Column = std::make_unique<TColumnType>(name, unitText, std::move(source), decimals, minimum, maximum, colour,
                                           lineKind, width, marker, flag, number, hidden, nameFromSensor,
                                           unitFromSensor, axisRole, secondColour, ByteField(r, 20));
  } else {
    Column = TColumnType::CreateForSource(name, unitText, std::move(source), decimals, minimum, maximum, colour,
                                          lineKind, width, marker, flag, number, hidden, nameFromSensor,
                                          unitFromSensor, axisRole, secondColour, Keywords);
  }
  return true;
}

uint8_t ShortMarker(uint8_t Marker) {
  if (Marker <= 10) return Marker;
  switch (Marker) {
    case 11: case 12: case 30: case 31: case 32:
      return 9;
    case 13: case 14: case 20: case 21: case 22: case 25: case 26: case 27:
      return 6;
    case 15: case 16: case 17: case 18: case 19:
      return 1;
    case 23:
      return 3;
    case 24:
      return 5;
    case 28:
      return 7;
    case 29:
      return 8;
    default:
      return 0;
  }
}

std::string ColumnLine(const TColumnType& Column) {
  const auto n = [](int64_t v) { return std::to_string(v); };
  const std::string fields[FullLineFields] = {
      QuoteField(Column.Name),
      QuoteField(Column.UnitText),
      ChanDescriptionToText(Column.Source.get()),
      n(Column.Decimals),
      FloatField(Column.Minimum),
      FloatField(Column.Maximum),
      n(Column.Colour),
      n(Column.LineKind < 3 ? Column.LineKind : 1),
      n(ShortMarker(Column.MarkerKind)),
      n(Column.DefaultFlag),
      n(Column.Number),
      n(Column.Hidden ? 1 : 0),
      n(Column.NameFromSensor ? 1 : 0),
      n(Column.UnitFromSensor ? 1 : 0),
      "0",
      n(Column.AxisRole),
      n(Column.SecondColour),
      n(Column.LineWidth),
      n(Column.LineKind),
      n(Column.TimeUnit),
      n(Column.MarkerKind),
  };
  std::string line = fields[0];
  for (int i = 1; i < FullLineFields; ++i) line += ',' + fields[i];
  return line;
}

void ReadTable(TActivityReadState& State, const std::string& Name) {
  tBinaryConfigFile& file = *State.File;
  TWrittenTable& entry = State.WrittenTables.emplace_back();
  entry.Name = Name;
  const std::string section = TableSectionName(Name);
  if (Name.empty()) {
    MessageBox(MainWindowHandle(), "", Lstr(216), MessageBoxFlags::Stop);
    entry.ValueListColumns = UnreadValueListLines(file, section);
    return;
  }
  // Default tables are rebuilt by the panes from their source.
  if (!file.ReadString(section, "DefaultFor", "").empty()) {
    entry.ValueListColumns = UnreadValueListLines(file, section);
    return;
  }
  if (file.ReadInteger(section, "Rows", -1) != -1) {
    MessageBox(MainWindowHandle(), Lstr(12002), Lstr(12001), MessageBoxFlags::Exclamation);
    entry.ValueListColumns = UnreadValueListLines(file, section);
    return;
  }

  auto columns = std::make_unique<TColumnCollection>(10, 5, -1);
  std::vector<TColumnType*> valueLists;
  bool axisRoleGiven = false;
  for (int32_t i = 1;; ++i) {
    const std::string line = file.ReadString(section, ColumnKey(i), "");
    if (line.empty()) break;
    std::unique_ptr<TColumnType> column;
    bool carriesAxisRole = false;
    if (!ParseColumnLine(line, column, State.Keywords, carriesAxisRole)) {
      MessageBox(MainWindowHandle(), Name, Lstr(216), MessageBoxFlags::Stop);
      entry.ValueListColumns = UnreadValueListLines(file, section);
      return;
    }
    axisRoleGiven = axisRoleGiven || carriesAxisRole;
    TColumnType* made = column.get();
    const bool valueList = made->Kind() == ChanKind::ValueList;
    const bool taken = columns->InsertColumn(std::move(column)) == nullptr;
    if (valueList) valueLists.push_back(taken ? made : nullptr);
  }

  if (!axisRoleGiven && !columns->XColumn()) {
    for (int32_t i = 0; i < columns->Count; ++i) {
      TColumnType& c = *columns->Column(i);
      if (c.AxisRole == ProvisionalAxisMark && !c.Hidden) {
        c.AxisRole = AxisX;
        break;
      }
    }
  }
  for (int32_t i = 0; i < columns->Count; ++i)
    if (columns->Column(i)->AxisRole == ProvisionalAxisMark) columns->Column(i)->AxisRole = AxisY1;
  columns->UpdateScales();

  std::unique_ptr<TFontObject> font;
  const std::string fontName = file.ReadString(section, "FontName", "");
  if (!fontName.empty()) {
    font = std::make_unique<TFontObject>();
    font->Name = fontName;
    font->CharSet = file.ReadByte(section, "FontCharset", 1);
    font->Color = static_cast<uint32_t>(file.ReadInteger(section, "FontColor", 0));
    font->Height = file.ReadInteger(section, "FontHeight", 12);
    font->Pitch = file.ReadByte(section, "FontPitch", 0);
    font->Style = file.ReadByte(section, "FontStyle", 0);
  }

  TTableBackground background;
  background.OldXLabel = file.ReadString(section, "OldXLabel", "");
  background.OldYLabel = file.ReadString(section, "OldYLabel", "");
  background.OldShift = file.ReadFloat(section, "OldShift", 0.0);
  background.oldXmin = file.ReadFloat(section, "oldXmin", 0.0);
  background.OldXmax = file.ReadFloat(section, "OldXmax", 10.0);
  background.oldYmin = file.ReadFloat(section, "oldYmin", 0.0);
  background.OldYmax = file.ReadFloat(section, "OldYmax", 10.0);
  background.Oldkoefx = file.ReadFloat(section, "Oldkoefx", -1.0);
  background.Oldkoefy = file.ReadFloat(section, "Oldkoefy", -1.0);
  background.Oldaxis = file.ReadByte(section, "Oldaxis", 0);
  background.OldPoints = file.ReadByte(section, "OldPoints", 0) != 0;
  background.OldConnect = file.ReadByte(section, "OldConnect", 1) != 0;
  background.OldWidth = file.ReadInteger(section, "OldWidth", 1);
  background.OldColor = file.ReadInteger(section, "OldColor", 11);
  background.HasOld = file.ReadBool(section, "HasOld", false);
  const uint8_t nameAsConnection = file.ReadByte(section, "NameAsConnection", 0);
  const bool keepRatio = file.ReadBool(section, "KeepRatio", false);
  const bool grid = file.ReadBool(section, "Grid", false);
  const bool columnLetters = file.ReadBool(section, "ColumnLetters", false);
  const bool lineNumbers = file.ReadBool(section, "LineNumbers", false);

  std::unique_ptr<TTable> table = TTable::CreateFull(Name, std::move(columns), lineNumbers, columnLetters, grid,
                                                     keepRatio, nameAsConnection, background, font.get(), nullptr);
  if (!State.Tables->Insert(static_cast<TObject*>(table.get()))) {
    // A name listed twice: the first table keeps it.
    entry.ValueListColumns.assign(valueLists.size(), nullptr);
    return;
  }
  entry.Table = table.release();
  entry.ValueListColumns = std::move(valueLists);
}

void WriteTable(tBinaryConfigFile& File, TTable& Table) {
  Table.SyncSensorColumns();
  File.BeginSection(TableSectionName(Table.Name()), -1);
  const TColumnCollection& c = *Table.Columns;
  File.WriteBool("LineNumbers", Table.LineNumbers);
  File.WriteBool("ColumnLetters", Table.ColumnLetters);
  File.WriteBool("Grid", Table.Grid);
  File.WriteBool("KeepRatio", Table.KeepRatio);
  File.WriteByte("NameAsConnection", Table.NameAsConnection);
  File.WriteBool("HasOld", c.HasOld);
  File.WriteString("OldXLabel", c.OldXLabel);
  File.WriteString("OldYLabel", c.OldYLabel);
  File.WriteFloat("OldShift", c.OldShift);
  File.WriteInteger("OldColor", c.OldColor);
  File.WriteInteger("OldWidth", c.OldWidth);
  File.WriteByte("OldConnect", c.OldConnect ? 1 : 0);
  File.WriteByte("OldPoints", c.OldPoints ? 1 : 0);
  File.WriteByte("Oldaxis", c.Oldaxis);
  File.WriteFloat("oldXmin", c.oldXmin);
  File.WriteFloat("OldXmax", c.OldXmax);
  File.WriteFloat("oldYmin", c.oldYmin);
  File.WriteFloat("OldYmax", c.OldYmax);
  File.WriteFloat("Oldkoefx", c.Oldkoefx);
  File.WriteFloat("Oldkoefy", c.Oldkoefy);
  if (const TFontObject* font = Table.Font.get()) {
    File.WriteByte("FontCharset", font->CharSet);
    File.WriteInteger("FontColor", static_cast<int32_t>(font->Color));
    File.WriteInteger("FontHeight", font->Height);
    File.WriteString("FontName", font->Name);
    File.WriteByte("FontPitch", font->Pitch);
    File.WriteByte("FontStyle", font->Style);
  }
  File.WriteString("DefaultFor", ChanDescriptionToText(Table.DefaultFor.get()));
  File.WriteInteger("Rows", c.FixedRows);
  for (int32_t i = 0; i < c.Count; ++i)
    File.WriteString(ColumnKey(i + 1), ColumnLine(*Table.Columns->Column(i)));
}
