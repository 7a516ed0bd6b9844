#pragma once
// Read-outs with a scripted main window and box: the facts of each source, its display name and
// kind code as the main window answers them, sensors and their on-box windows by position, and
// text metrics in which every character is half as wide as the font is high. An activity is
// open with the time unit a test asks for.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/elements/MeterValueFat.h"
#include "document/tests/activity/ActivityFixture.h"
#include "platform/gdi/FontServices.h"
#include "foundation/text/LanTXTtype.h"

// Sensors by connector position, each with its on-box window, conversion kind and state texts.
class SensorBoxWindow : public RecordingBoxWindow {
public:
  struct TSensor {
    std::unique_ptr<TObject> Sensor = std::make_unique<TObject>();
    std::unique_ptr<TObject> Window = std::make_unique<TObject>();
    uint8_t Kind = 1;
    std::vector<std::string> States;
  };

  TObject* SensorAt(int32_t Position) const override {
    const auto it = Sensors.find(Position);
    return it == Sensors.end() ? nullptr : it->second.Sensor.get();
  }
  TObject* SensorWindowAt(int32_t Position) const override {
    const auto it = Sensors.find(Position);
    return it == Sensors.end() ? nullptr : it->second.Window.get();
  }
  uint8_t ConversionKind(const TObject* Window) const override {
    for (const auto& [position, s] : Sensors)
      if (s.Window.get() == Window) return s.Kind;
    return 1;
  }
  std::vector<std::string> StateTexts(const TObject* Window, bool Numbered) const override {
    for (const auto& [position, s] : Sensors) {
      if (s.Window.get() != Window) continue;
      std::vector<std::string> texts = s.States;
      for (size_t i = 0; Numbered && i < texts.size(); ++i) texts[i] += " (" + std::to_string(i) + ")";
      return texts;
    }
    return {};
  }

  std::map<int32_t, TSensor> Sensors;
};

// Every character is Width / 1000 of the font's height wide (DigitWidth for "0"..."9"); the
// heights of the fonts selected into a context are kept.
class HalfWidthFonts : public TFontServices {
public:
  std::vector<TFontFamily> FontFamilies() override { return {{"Tahoma", 0}}; }
  std::string DefaultFace() override { return "Tahoma"; }
  platform::HFONT CreateFontIndirect(const TLogFont& record) override {
    fonts_[++next_] = record;
    return next_;
  }
  void DeleteFont(platform::HFONT font) override { fonts_.erase(font); }
  bool FontTextMetrics(platform::HFONT font, TTextMetric& metrics) override {
    metrics = {};
    return fonts_.count(font) > 0;
  }
  int PixelsPerInchY(platform::HDC) override { return 96; }
  bool TextExtent(platform::HDC dc, std::u16string_view text, TTextSize& size) override {
    const auto selected = selected_.find(dc);
    if (selected == selected_.end() || !fonts_.count(selected->second)) return false;
    const int32_t height = fonts_.at(selected->second).Height;
    int64_t width = 0;
    for (char16_t c : text) width += (c >= u'0' && c <= u'9' ? DigitWidth : Width) * int64_t{height};
    size = {static_cast<int32_t>(width / 1000), height};
    return true;
  }
  platform::HDC CreateMemoryContext() override {
    ++contexts_;
    selected_[0x500 + contexts_] = 0;
    return 0x500 + contexts_;
  }
  void DeleteMemoryContext(platform::HDC dc) override { selected_.erase(dc); }
  platform::HFONT SelectFont(platform::HDC dc, platform::HFONT font) override {
    const platform::HFONT previous = selected_[dc];
    selected_[dc] = font;
    if (fonts_.count(font)) Heights.push_back(fonts_.at(font).Height);
    return previous;
  }

  bool Clean() const { return fonts_.empty() && selected_.empty(); }

  int Width = 500;
  int DigitWidth = 500;
  std::vector<int32_t> Heights;

private:
  std::map<platform::HFONT, TLogFont> fonts_;
  std::map<platform::HDC, platform::HFONT> selected_;
  platform::HFONT next_ = 0;
  int contexts_ = 0;
};

class ElementsFixture : public ActivityFixture {
protected:
  void SetUp() override {
    ActivityFixture::SetUp();
    SetKeywordTexts(std::make_unique<lanTXTtype>("EN"));
    ASSERT_TRUE(CurrentKeywordTexts()->Loaded);
    previousGdi_ = platform::GdiServices();
    platform::InstallGdiServices({.Fonts = &Fonts});
    harness::ChangeServices([this](TShellServices& s) {
      s.ChannelInfo = [this](uint8_t kind, uint16_t number, const std::string& name) {
        const auto it = Facts.find(Key(kind, number, name));
        return it == Facts.end() ? TChannelInfo{} : it->second;
      };
    });
    harness::ChangeDataServices([this](TDataServices& s) {
      s.ChanDescriptionName = [this](const TChanDescription* source, bool) -> std::string {
        if (!source) return "????";
        const auto it = Names.find(Key(source->Kind, source->Number, source->Name));
        return it == Names.end() ? "Input " + std::to_string(source->Number) : it->second;
      };
      s.ChannelKindCode = [this](const TChanDescription& source) -> uint8_t {
        const auto it = KindCodes.find(Key(source.Kind, source.Number, source.Name));
        return it == KindCodes.end() ? 8 : it->second;
      };
    });
  }

  void TearDown() override {
    TActivity::SetCurrent(nullptr);
    platform::InstallGdiServices(*previousGdi_);
    EXPECT_TRUE(Fonts.Clean()) << "a font or context was not freed";
    ActivityFixture::TearDown();
  }

  static std::string Key(uint8_t kind, uint16_t number, const std::string& name) {
    return std::to_string(kind) + "/" + (kind == ChanKind::NamedChannel ? name : std::to_string(number));
  }

  // What the main window knows of a source, under the name it shows.
  void Know(const TChanDescription& source, const std::string& displayName, TChannelInfo facts, uint8_t kindCode = 8) {
    const std::string key = Key(source.Kind, source.Number, source.Name);
    Names[key] = displayName;
    Facts[key] = std::move(facts);
    KindCodes[key] = kindCode;
  }

  // A sensor on the box at a position, converting as Kind says.
  SensorBoxWindow::TSensor& PlugSensor(int32_t position, uint8_t kind, std::vector<std::string> states = {}) {
    SensorBoxWindow::TSensor& s = Box().Sensors[position];
    s.Kind = kind;
    s.States = std::move(states);
    return s;
  }

  // An activity with the box, measuring times in the unit (0 ms, 1 s, 2 min, 3 h).
  TActivity& OpenActivity(uint8_t timeUnit = 1) {
    toptionsrec options;
    DefaultOptions(options);
    options.DurationUnit = timeUnit;
    std::unique_ptr<TActivity> activity = MakeActivity(nullptr, &options);
    auto box = std::make_unique<SensorBoxWindow>();
    box_ = box.get();
    activity->AttachBoxWindow(std::move(box));
    TActivity::SetCurrent(std::move(activity));
    return *TActivity::Current();
  }

  SensorBoxWindow& Box() { return *box_; }

  static std::string Suffix() { return " " + LstrByName("PrefixDefault"); }

  static TChanDescription Sensor(uint16_t position) { return {ChanKind::Sensor, position, "", nullptr}; }
  static TChanDescription TimeChannel() { return {ChanKind::Sensor, 0, "", nullptr}; }
  static TChanDescription TimeInterval() { return {ChanKind::TimeInterval, 0, "", nullptr}; }
  static TChanDescription Named(const std::string& name) { return {ChanKind::NamedChannel, 0, name, nullptr}; }

  HalfWidthFonts Fonts;
  std::map<std::string, TChannelInfo> Facts;
  std::map<std::string, std::string> Names;
  std::map<std::string, uint8_t> KindCodes;

private:
  SensorBoxWindow* box_ = nullptr;
  std::shared_ptr<const platform::TGdiServices> previousGdi_;
};
