#pragma once
// Activity file sections written and read back through the container: one file under
// "\DataFlash", the program folder and the file's time unit as the activity reader sets them, a
// table collection to read into, and small builders of columns, tables and runs.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "data/measurement/MeasureColl.h"
#include "data/measurement/TimeUnits.h"
#include "data/tables/ColumnCollection.h"
#include "data/tables/ColumnType.h"
#include "data/tables/TabDiagColl.h"
#include "data/tables/Table.h"
#include "document/file/ActivityReadState.h"
#include "document/elements/ConnectionText.h"
#include "document/tests/activity/ActivityFixture.h"
#include "foundation/container/BinaryConfigFile.h"
#include "foundation/text/LanTXTtype.h"

class SectionsFixture : public ActivityFixture {
protected:
  static constexpr const char* FileName = "\\DataFlash\\sections.qxa";

  void SetUp() override {
    ActivityFixture::SetUp();
    fs::create_directories(Host("DataFlash"));
    ChangeProgramSettings([&](TProgramSettings& s) { s.ProgramFolder = Program; });
    SetKeywordTexts(CreateKeywordTexts("EN", "EN"));
    savedUnit_ = ReadingDurationUnit();
    SetReadingDurationUnit(1);  // seconds, as "DurationUnit" defaults
  }

  void TearDown() override {
    reader_.reset();
    Tables.FreeAll();
    SetReadingDurationUnit(savedUnit_);
    ActivityFixture::TearDown();
  }

  static void Write(const std::function<void(tBinaryConfigFile&)>& Body) {
    tBinaryConfigFile file(FileName, true);
    Body(file);
    file.Close();
  }

  // The file opened for reading, with a state over Tables.
  TActivityReadState& OpenForReading() {
    reader_ = std::make_unique<tBinaryConfigFile>(FileName, false);
    State = TActivityReadState{};
    State.File = reader_.get();
    State.Tables = &Tables;
    return State;
  }

  std::string FileBytes() const { return Content("DataFlash/sections.qxa"); }

  // A column of the given source (connection text) and number; the other settings plain.
  static std::unique_ptr<TColumnType> MakeColumn(const std::string& Name, const std::string& Connection,
                                                 int32_t Number, uint8_t AxisRole = AxisY1) {
    return std::make_unique<TColumnType>(Name, "", TextToChanDescription(Connection), 2, 0.0, 10.0, 1, 1, 1, 0, 0,
                                         Number, false, false, false, AxisRole, 1, 0);
  }

  // A table of the columns, following the measurement unless Rows is given.
  static std::unique_ptr<TTable> MakeTable(const std::string& Name, std::vector<std::unique_ptr<TColumnType>> Columns,
                                           int32_t Rows = -1) {
    auto set = std::make_unique<TColumnCollection>(10, 5, Rows);
    for (auto& c : Columns) EXPECT_EQ(set->InsertColumn(std::move(c)), nullptr);
    return std::make_unique<TTable>(Name, std::move(set), true, false, true, false, 0, nullptr);
  }

  static void Insert(TTabDiagColl& ATables, std::unique_ptr<TTable> ATable) {
    ASSERT_TRUE(ATables.Insert(static_cast<TObject*>(ATable.get())));
    ATable.release();
  }

  TTabDiagColl Tables;
  TActivityReadState State;

private:
  std::unique_ptr<tBinaryConfigFile> reader_;
  uint8_t savedUnit_ = 0;
};
