#pragma once
// A table or diagram in an activity file: one section "Table" NUL name with the table's display
// flags, background graph settings, font, source and row mode, and one comma-separated
// definition line per column. The values of value-list columns travel with the results.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "document/file/ActivityReadState.h"

class lanTXTtype;
class tBinaryConfigFile;
class TColumnType;
class TTable;

// "Table", one NUL character, then the name.
std::string TableSectionName(const std::string& Name);

// Fields of a column line: commas outside double quotes, plus one.
int ColumnLineFieldCount(std::string_view Line);

// A new column from a definition line of 4, 9 to 12 or 14 and more fields; false, with the
// column left nil, when the line fails (a connection text without a source first shows its
// box). ACarriesAxisRole: the line had the axis-role field (16 fields or more); while it had not,
// the column's axis role is the provisional mark 3. Keywords nil: the current language's.
bool ParseColumnLine(const std::string& Line, std::unique_ptr<TColumnType>& Column, const lanTXTtype* Keywords,
                     bool& ACarriesAxisRole);
// The 21-field line the writer stores for a column.
std::string ColumnLine(const TColumnType& Column);
// The marker written in the short marker field: markers above 10 as the nearest of 0..10.
uint8_t ShortMarker(uint8_t Marker);

// Reads the section of the table named Name into State's collection and records what was read
// in State's table list: "DefaultFor" tables and tables with fixed rows are skipped, a failing
// column line drops its table, a name already in the collection is not taken.
void ReadTable(TActivityReadState& State, const std::string& Name);
// Writes the table's section (its sensor columns first brought in line with the interface).
void WriteTable(tBinaryConfigFile& File, TTable& Table);
