#pragma once
// What the section readers of one activity or result file share while the file is read: the
// file, the table collection being filled, the keyword texts of the file's language, and the
// tables in the order "NewTablesK10" lists them. The value lists of the results were written in
// that order, table by table and value-list column line by line, so the results reader finds
// each block's column there, also when its table was skipped or dropped.
#include <string>
#include <vector>

class lanTXTtype;
class tBinaryConfigFile;
class TColumnType;
class TTabDiagColl;
class TTable;

// One name of the table list.
struct TWrittenTable {
  std::string Name;
  // The table read into the collection; nil when it was skipped or dropped.
  TTable* Table = nullptr;
  // One entry per value-list column line of the table's section, in line order: the column made
  // of the line, nil when none was taken.
  std::vector<TColumnType*> ValueListColumns;
};

struct TActivityReadState {
  tBinaryConfigFile* File = nullptr;
  TTabDiagColl* Tables = nullptr;
  // Nil: the current language's.
  const lanTXTtype* Keywords = nullptr;
  std::vector<TWrittenTable> WrittenTables;
};
