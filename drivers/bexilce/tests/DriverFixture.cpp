#include "drivers/bexilce/tests/DriverFixture.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "drivers/kit/Notices.h"
#include "platform/rtl/RtlServices.h"

std::vector<ShownBox>& ShownBoxes() {
  static std::vector<ShownBox> boxes;
  return boxes;
}

// The program's box, which the driver finds in the program that loaded it.
extern "C" __attribute__((visibility("default"))) int32_t KestoDriverMessageBox(const char* text, const char* caption,
                                                                               uint32_t) {
  ShownBoxes().push_back({caption, text});
  return 1;
}

std::vector<Notice>& Notices() {
  static std::vector<Notice> notices;
  return notices;
}

namespace {

int16_t RecordNotice(int16_t code, int16_t kind, uint16_t flags, void* data) {
  std::string letter;
  if (kind == DRVMSG_KIND_WARNING && (code == DRVMSG_WRONG_SENSOR || code == DRVMSG_SECOND_SENSOR))
    letter = *static_cast<const char* const*>(data);
  else
    EXPECT_EQ(*static_cast<const int32_t*>(data), 0);
  Notices().push_back({code, kind, flags, letter});
  return 77;
}

void CopyText(char16_t* field, std::size_t room, const std::u16string& text) {
  const std::size_t n = std::min(text.size(), room - 1);
  std::copy_n(text.begin(), n, field);
  field[n] = 0;
}

}  // namespace

void ScriptedSdk::Called(const std::string& name) {
  calls.push_back(name);
  if (onCall) onCall();
  if (name == throwsIn && Count(name) == throwAfter + 1) throw std::runtime_error("scripted " + name);
}

int ScriptedSdk::Count(const std::string& name) const {
  return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

std::int32_t ScriptedSdk::Open(std::uint32_t, const char16_t*) {
  Called("Open");
  // A fresh context sees every plugged sensor as a change.
  detections.clear();
  if (std::any_of(plugged.begin(), plugged.end(), [](const auto& s) { return s.has_value(); })) detections.push_back(1);
  return openAnswer;
}

std::int32_t ScriptedSdk::Close() {
  Called("Close");
  return 1;
}

std::int32_t ScriptedSdk::DetectSensor() {
  Called("DetectSensor");
  if (detections.empty()) return 0;
  const std::int32_t answer = detections.front();
  detections.erase(detections.begin());
  return answer;
}

std::int32_t ScriptedSdk::RecognizeSensor(QZSensorInfo* info) {
  Called("RecognizeSensor");
  for (std::size_t p = 0; p < 4; ++p) {
    QZSensorInfo& r = info[p];
    if (!plugged[p]) {
      r.status = 1;
      continue;
    }
    r.status = 2;
    if (unknown[p]) continue;
    const ScriptedSensor& s = *plugged[p];
    CopyText(r.code, 64, s.code);
    r.subChannelCount = s.subChannels;
    for (std::size_t i = 0; i < 4; ++i) {
      r.unitCount[i] = s.units[i];
      r.selectedUnit[i] = s.selected[i];
      CopyText(r.subChannelName[i], 64, u"Name" + std::u16string(1, static_cast<char16_t>(u'1' + i)));
      for (std::size_t u = 0; u < 4; ++u) {
        const std::u16string unit = {u'U', static_cast<char16_t>(u'1' + i), static_cast<char16_t>(u'0' + u)};
        CopyText(r.unitText[i][u], 64, unit);
        r.rangeMin[i][u] = -static_cast<float>(10 * (i + 1) + u);
        r.rangeMax[i][u] = static_cast<float>(10 * (i + 1) + u);
      }
    }
    r.calibrationPoints = s.calibrationPoints;
    r.minReadingTimeUs = s.minReadingUs;
    if (s.tweak) s.tweak(r);
  }
  return 1;
}

std::int32_t ScriptedSdk::Oneshot(std::uint32_t port, float* values, std::uint32_t) {
  Called("Oneshot" + std::to_string(port));
  if (port > 3 || readingFails[port]) return 0;
  std::copy_n(readings[port].begin(), 4, values);
  return 1;
}

std::int32_t ScriptedSdk::Request(std::uint32_t port, std::uint32_t code, void* data, std::uint32_t extra) {
  Called("Request");
  if (code == QZ_REQ_GET_PORTKIND) {
    planRequests.push_back({port, code, 0, extra});
    if (port > 3) return 0;
    *static_cast<std::uint32_t*>(data) = portKind[port];
    return static_cast<std::int32_t>(portKind[port]);
  }
  if (code == QZ_REQ_SET_HIGHRATE) {
    planRequests.push_back({port, code, reinterpret_cast<std::uintptr_t>(data), extra});
    return 1;
  }
  SentRequest sent{port, code, 0, extra};
  if (code == QZ_REQ_SET_USERCALIBRATION)
    sent.value = std::bit_cast<std::uint32_t>(*static_cast<const float*>(data));
  else if (code != QZ_REQ_HAS_USERCALIBRATION && code != QZ_REQ_USERCALIBRATIONINIT)
    sent.value = reinterpret_cast<std::uintptr_t>(data);
  requests.push_back(sent);
  if (answer) return answer(sent, data);
  if (code == QZ_REQ_HAS_USERCALIBRATION) *static_cast<std::int32_t*>(data) = 1;
  if (code == QZ_REQ_USERCALIBRATIONINIT)
    for (int i = 0; i < 7; ++i) static_cast<float*>(data)[i] = 1.5f + static_cast<float>(i);
  return 1;
}

std::int32_t ScriptedSdk::GetMultiSamplingFreq(std::uint32_t mask, const std::int32_t* periodsUs, const QZSensorInfo*,
                                               std::uint32_t* out) {
  Called("GetMultiSamplingFreq");
  if (multiRate) return multiRate(mask, periodsUs, out);
  for (std::size_t p = 0; p < 4; ++p) out[p] = (mask >> p) & 1 ? static_cast<std::uint32_t>(periodsUs[p]) : 0;
  return 1;
}

std::int32_t ScriptedSdk::MeasureStart(std::uint32_t mask, std::uint32_t periodUs, std::uint32_t durationMs,
                                       std::int32_t perPort, std::int32_t* periodsUs, std::int32_t) {
  Called("MeasureStart");
  Start s{mask, periodUs, durationMs, perPort, {}, false, 0, 0, 0, 0, 0};
  if (perPort && periodsUs) std::copy_n(periodsUs, 4, s.periods.begin());
  starts.push_back(s);
  return startAnswer;
}

std::int32_t ScriptedSdk::MeasureStartTriggered(std::uint32_t mask, std::int32_t periodUs, std::int32_t durationMs,
                                                std::uint32_t triggerPort, std::uint32_t triggerSub, float level,
                                                std::int32_t direction, std::uint32_t preTriggerMs) {
  Called("MeasureStartTriggered");
  starts.push_back({mask, static_cast<std::uint32_t>(periodUs), durationMs, 0, {}, true, triggerPort, triggerSub, level,
                    direction, preTriggerMs});
  return startAnswer;
}

std::int32_t ScriptedSdk::MeasureStop() {
  Called("MeasureStop");
  return 1;
}

std::int32_t ScriptedSdk::MeasureRead(std::int32_t port, float* values, float* times, std::int32_t max) {
  Called("MeasureRead");
  return read ? read(port, values, times, max) : 0;
}

std::int32_t ScriptedSdk::ConvertA2D(std::uint32_t, const std::uint32_t* raw, float* values, std::int32_t count) {
  Called("ConvertA2D");
  converted.emplace_back(raw, raw + count);
  for (std::int32_t i = 0; i < count; ++i) values[i] = static_cast<float>(raw[i]) / 2.0f;
  return 1;
}

std::int32_t ScriptedSdk::GetKeyState() {
  Called("GetKeyState");
  return keys;
}

void DriverTest::SetUp() {
  root_ = MakeScratchFolder("bexilce");
  std::filesystem::create_directories(root_ / "AppFlash" / "KestoCE" / "sensors");
  platform::SetDeviceRoot(root_);
  platform::SetProgramFolder(root_ / "AppFlash" / "KestoCE");
  Notices().clear();
  ShownBoxes().clear();
  platform::InstallRtlServices({.Beep = [this](unsigned type) { beeps.push_back(type); }});
  bexilce::State() = {};
  bexilce::LoadDriver();
  SetErrorCallBack(&RecordNotice);
}

void DriverTest::TearDown() {
  bexilce::UnloadDriver();
  bexilce::State() = {};
  SetErrorCallBack(nullptr);
  platform::InstallRtlServices({});
  platform::SetProgramFolder({});
  platform::SetDeviceRoot({});
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

void DriverTest::WriteUids(const std::string& lines) {
  std::ofstream(root_ / "AppFlash" / "KestoCE" / "sensors" / "uids.ini", std::ios::binary) << lines;
}

void DriverTest::Reload() {
  bexilce::UnloadDriver();
  bexilce::State() = {};
  bexilce::LoadDriver();
}

std::vector<std::uint8_t> DriverTest::Options(std::uint8_t method, std::uint8_t unit, std::int32_t rate,
                                              std::int16_t trigger) {
  std::vector<std::uint8_t> options(DRV_OPTIONS_SIZE);
  options[DRV_OPT_METHOD] = method;
  options[DRV_OPT_RATE_UNIT] = unit;
  std::memcpy(options.data() + DRV_OPT_TRIGGER, &trigger, sizeof trigger);
  std::memcpy(options.data() + DRV_OPT_RATE, &rate, sizeof rate);
  return options;
}

void DriverTest::Start(std::uint8_t method) {
  const auto options = Options(method);
  SetActivityOptions(options.data(), DRV_OPTIONS_SIZE);
  ASSERT_EQ(Initialise(nullptr), DRV_OK);
  Detect(1);
}

std::pair<int, std::string> DriverTest::Detect(int channel) {
  const char* id = "untouched";
  const int result = DetectEx(static_cast<int16_t>(channel), &id);
  return {result, id ? id : "(nil)"};
}
