#pragma once
// Activities without the rest of the program: a device root with the English texts and keyword
// texts (and a second language "DE"), the language list loaded, a main window that records the
// element notices it receives, a box window that records what is asked of it, and the parts of a
// new activity. The open activity is closed after each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/tables/TabDiagColl.h"
#include "data/tables/TableNotices.h"
#include "document/activity/Activity.h"
#include "document/tests/settings/StartupFixture.h"
#include "foundation/services/SettingsServices.h"
#include "foundation/text/LanTXTtype.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/text/Langs.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

// An element notice as the main window saw it: the element it named while the notice lasted.
struct TSeenElement {
  platform::WPARAM WParam;
  std::string Name;
  bool operator==(const TSeenElement&) const = default;
};

class ElementsMainWindow : public platform::Window {
public:
  platform::LRESULT WndProc(platform::UINT msg, platform::WPARAM wParam, platform::LPARAM lParam) override {
    if (msg == platform::WM_ITEM_CHANGED) {
      const auto* element = dynamic_cast<const TKestoObject*>(NoticeTable(lParam));
      Seen.push_back({wParam, element ? element->Name() : "(gone)"});
    }
    return 0;
  }
  std::vector<TSeenElement> Seen;
};

class RecordingBoxWindow : public TActivityBoxWindow {
public:
  bool ActuatorPosDesc(uint8_t, TActuatorPosDesc&) const override { return false; }
  void AddChannelsToMeasurement() const override {}
  bool GetChanged() const override { return Changed; }
  void ClearChanged() override {
    Changed = false;
    ++Clears;
  }
  void SendActivityOptions() override {}
  int32_t PositionCount() const override { return 0; }
  bool IsConnected(int32_t, bool) const override { return false; }
  TBoxPositionSettings PositionSettings(int32_t) const override { return {}; }
  int32_t HighestSensorPosition() const override { return 0; }
  bool HideActuators() const override { return false; }
  int32_t SensorSlotCount() const override { return 0; }
  int32_t ActuatorSlotCount() const override { return 0; }
  TBoxSlot Slot(int32_t) const override { return {}; }
  TSlotSet CollectUsedSlots() override { return {}; }
  void ClearSlots(const TSlotSet&) override {}
  void WriteSlotDescription(tConfigFileBase&, int32_t, int32_t) override {}
  void WriteBoxDescription(tConfigFileBase&, const std::string&) override {}
  TBoxAliases Aliases() const override { return {}; }
  TObject* SensorAt(int32_t) const override { return nullptr; }
  TObject* SensorWindowAt(int32_t) const override { return nullptr; }
  uint8_t ConversionKind(const TObject*) const override { return 0; }
  std::vector<std::string> StateTexts(const TObject*, bool) const override { return {}; }

  bool Changed = false;
  int Clears = 0;
};

class ActivityFixture : public StartupFixture {
protected:
  void SetUp() override {
    StartupFixture::SetUp();
    const std::string keywords = ShippedSource("lang/VEM_EN.ini");
    Make("AppFlash/KestoCE/K6-EN.LAF", ScrambledText(ShippedSource("lang/K6-EN.ini")));
    Make("AppFlash/KestoCE/VEM_EN.LAF", ScrambledText(keywords));
    Make("AppFlash/KestoCE/VEM_DE.LAF", ScrambledText(keywords));
    Make("AppFlash/KestoCE/KestoLocal.ini",
         LocalSettings({{"Languages/Number", "2"}, {"Languages/Language2", "DE"},
                        {"Languages/LongLanguage2", "Deutsch"}}));
    SetProgramFolder("\\AppFlash\\KestoCE");
    ASSERT_TRUE(LoadLanguageFile("\\AppFlash\\KestoCE\\K6-EN.LAF"));
    LoadLanguageList("\\AppFlash\\KestoCE\\KestoLocal.ini", "EN", "English");
    main_ = std::make_unique<ElementsMainWindow>();
    SetMainWindowHandle(main_->Handle());
  }

  void TearDown() override {
    TActivity::SetCurrent(nullptr);
    SetMainWindowHandle(0);
    main_.reset();
    SetKeywordTexts(nullptr);
    StartupFixture::TearDown();
  }

  ElementsMainWindow& MainWindow() { return *main_; }

  // An activity of the parts a new activity has; AVideos and AOptions replace those parts.
  static std::unique_ptr<TActivity> MakeActivity(std::unique_ptr<tVideoFat> AVideos = nullptr,
                                                 const toptionsrec* AOptions = nullptr,
                                                 std::unique_ptr<TTabDiagColl> ATables = nullptr,
                                                 bool AUsesDefaultTables = true) {
    return std::make_unique<TActivity>(
        "", std::make_unique<TExplanationFat>(), std::make_unique<TFAT>(5, 5, false),
        std::make_unique<tFileDescriptionFatElement>("", "", "", "", smReference, false),
        AVideos ? std::move(AVideos) : std::make_unique<tVideoFat>(10, 5, false), std::make_unique<tAnimFat>(10, 5, false),
        std::make_unique<TFileDescriptionFat>(10, 5, false), std::make_unique<TFAT>(10, 5, false),
        ATables ? std::move(ATables) : std::make_unique<TTabDiagColl>(), TScreenDivision::CreateEmpty(), "", false,
        TNotesFat::CreateWithPage(), std::make_unique<TValueFat>(), std::make_unique<TMeterFat>(), "",
        0.0, 0.0, 0.0, AOptions, nullptr, std::make_unique<TFAT>(10, 5, true), AUsesDefaultTables, -1);
  }

private:
  std::unique_ptr<ElementsMainWindow> main_;
};
