#include "interface/calibration/OldCalibrationFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "interface/tests/sensors/SensorFixture.h"

namespace {

using OldCalibrationFileTest = SensorFixture;

// A pH table of three points as the old programs stored it, with bytes of its own past the
// points where a long file would have more.
std::string OldFileBytes(size_t Size, int16_t NumPoints = 3) {
  auto r = NewCalibrationRec();
  r->CalibrationId = 12;
  r->NumPoints = NumPoints;
  r->FunctionType = 0;
  const double x[] = {3.0, 1.0, 2.0}, y[] = {4.0, 10.0, 7.0};
  for (int i = 0; i < 3; ++i) {
    r->PointX[i] = x[i];
    r->PointY[i] = y[i];
  }
  SetUnitText(*r, "pH");
  r->CalMinY = 0;
  r->CalMaxY = 14;
  r->InputType = 2;
  std::string bytes(reinterpret_cast<const char*>(r.get()), sizeof *r);
  bytes.resize(Size, '\xFF');
  return bytes.substr(0, Size);
}

TEST_F(OldCalibrationFileTest, OnlyTheTwoLengthsOfTheFormAreRead) {
  struct Case {
    size_t Size;
    bool Read;
  };
  for (const Case& c : {Case{1177, true}, Case{1178, false}, Case{1179, true}, Case{2000, true}, Case{0, false},
                        Case{100, false}}) {
    std::string bytes = OldFileBytes(std::min<size_t>(c.Size, 1179));
    // What a long file holds past 1179 bytes is not the record's.
    bytes.resize(c.Size, '\xFF');
    Write("AppFlash/KestoCE/Resources/T.CAL", bytes);
    std::unique_ptr<tCalibrationRec> rec;
    EXPECT_EQ(LoadOldCalibrationFile("\\AppFlash\\KestoCE\\Resources\\T.CAL", rec), c.Read) << c.Size;
    ASSERT_NE(rec, nullptr) << c.Size;
    if (!c.Read) {
      const tCalibrationRec zero{};
      EXPECT_EQ(std::memcmp(rec.get(), &zero, sizeof zero), 0) << c.Size;
      continue;
    }
    EXPECT_EQ(rec->CalibrationId, 12);
    EXPECT_EQ(UnitTextOf(*rec), "pH");
    EXPECT_EQ(rec->Periodic, 0) << c.Size;
    EXPECT_EQ(rec->CutOnY, 1) << c.Size;
    EXPECT_EQ(rec->ShiftOffset, 0.0) << c.Size;
    EXPECT_EQ(rec->Bypass, 0) << c.Size;
    EXPECT_EQ(rec->KeepSavedRange, 0) << c.Size;
    // Prepared: sorted, and the range is the points' span.
    EXPECT_EQ(rec->Status, 0);
    EXPECT_EQ(rec->SortedX[0], 1.0);
    EXPECT_EQ(rec->CalMinX, 1.0);
    EXPECT_EQ(rec->CalMaxX, 3.0);
    EXPECT_DOUBLE_EQ(CalibratedValue(1.5, rec.get(), 0), 8.5);
    // Cut to 0..14.
    EXPECT_DOUBLE_EQ(CalibratedValue(-3, rec.get(), 0), 14);
  }
}

TEST_F(OldCalibrationFileTest, AFileThatCannotBeReadGivesFalseAndAnEmptyRecord) {
  std::unique_ptr<tCalibrationRec> rec;
  EXPECT_FALSE(LoadOldCalibrationFile("\\AppFlash\\KestoCE\\Resources\\MISSING.CAL", rec));
  ASSERT_NE(rec, nullptr);
  EXPECT_FALSE(LoadOldCalibrationFile("", rec));
  EXPECT_FALSE(LoadOldCalibrationFile("\\AppFlash\\KestoCE\\Resources", rec));
  EXPECT_FALSE(LoadOldCalibrationFile("\\..\\..\\etc\\passwd", rec));
}

TEST_F(OldCalibrationFileTest, AStoredCountBeyondTheRecordIsCut) {
  Write("AppFlash/KestoCE/Resources/T.CAL", OldFileBytes(1177, 1000));
  std::unique_ptr<tCalibrationRec> rec;
  ASSERT_TRUE(LoadOldCalibrationFile("\\AppFlash\\KestoCE\\Resources\\T.CAL", rec));
  // Sixteen points are read; the thirteen zero points past the three given collapse into one.
  EXPECT_EQ(rec->NumPoints, 4);
  EXPECT_EQ(rec->PointCount, 4);
  EXPECT_EQ(rec->SortedX[0], 0.0);
}

}  // namespace
