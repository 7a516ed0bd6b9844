#pragma once
// The recording shell with a main window that reads the run's notices, and a language file that
// holds the limit warning.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/activity/ActivityServices.h"
#include "data/measurement/MeasureColl.h"
#include "foundation/services/MainWindowServices.h"
#include "platform/win/Messages.h"
#include "testing/DeviceRootTest.h"
#include "testing/RecordingShell.h"

inline const std::string LimitText = "Too many values: the rest of the run is not kept";

// One message as the main window saw it; First and Second are the row notice's pair.
struct TNotice {
  platform::UINT Msg;
  platform::WPARAM WParam;
  int32_t First = 0;
  int32_t Second = 0;
  bool operator==(const TNotice&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const TNotice& n) {
  return os << "{" << n.Msg << ", 0x" << std::hex << n.WParam << std::dec << ", " << n.First << ", " << n.Second
            << "}";
}

class RecordingMainWindow : public harness::RecordingWindow {
public:
  std::vector<TNotice> Take() { return std::exchange(Notices, {}); }

  std::vector<TNotice> Notices;

protected:
  void Received(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override {
    TNotice n{msg, wParam};
    if (msg == platform::WM_MEASUREMENT_ROWS) {
      const TMeasurementRows& rows = TMeasurementRowsPayload::Of(lParam);
      n.First = rows.First;
      n.Second = rows.Second;
    }
    Notices.push_back(n);
  }
};

inline TNotice Rows(platform::WPARAM kind, int32_t first, int32_t second) {
  return {platform::WM_MEASUREMENT_ROWS, kind, first, second};
}
inline TNotice EarlierRuns(platform::WPARAM w) { return {platform::WM_EARLIER_RUNS_CHANGED, w}; }
inline TNotice ResetNotice() { return {platform::WM_MEASUREMENT_RESET, 1}; }

class MeasurementFixture : public harness::DeviceRootTest {
protected:
  void SetUp() override {
    DeviceRootTest::SetUp();
    UseProgramFolder("");
    LoadLanguage("[strings]\r\n348=" + LimitText + "\r\n");
    main_ = &static_cast<RecordingMainWindow&>(harness::Shell().Install({}, std::make_unique<RecordingMainWindow>()));
  }

  RecordingMainWindow* main_ = nullptr;  // the shell's
  std::vector<unsigned>& beeps_ = harness::Shell().Beeps;
  std::vector<std::string>& status_ = harness::Shell().StatusTexts;
};

// A box window whose positions a test fills in.
class BoxStandIn : public TBoxPositions {
public:
  bool ActuatorPosDesc(uint8_t Position, TActuatorPosDesc& Desc) const override {
    if (Position < 1 || Position > 32) return false;
    Desc = Positions[Position - 1];
    return true;
  }
  void AddChannelsToMeasurement() const override { ++ChannelsAdded; }
  TActuatorPosDesc Positions[32];
  mutable int ChannelsAdded = 0;
};

// An open activity: the box window above, and a record of what the run asked of the tables.
class ActivityStandIn : public TActivityServices {
public:
  TMeasurementOptions MeasurementOptions() const override { return Options; }
  bool IsColumnNameFree(const std::string&, TColumnCollection*, const TColumnType*, const TObject*,
                        uint8_t) const override {
    return true;
  }
  const TBoxPositions* BoxWindow() const override { return HasBox ? &Box : nullptr; }
  void AttachMeasurement(tMeasureColl* Run) override { Attached.push_back(Run); }
  void ClearEarlierRunChannels(uint16_t Position) override { Cleared.push_back(Position); }

  TMeasurementOptions Options;
  bool HasBox = true;
  BoxStandIn Box;
  std::vector<tMeasureColl*> Attached;
  std::vector<uint16_t> Cleared;
};

inline std::unique_ptr<TChanDescription> Sensor(uint16_t position) {
  return std::make_unique<TChanDescription>(ChanKind::Sensor, position, "", nullptr);
}
inline std::unique_ptr<TChanDescription> OfKind(uint8_t kind, std::string name = "", uint16_t number = 0) {
  return std::make_unique<TChanDescription>(kind, number, std::move(name), nullptr);
}
