#include "document/activity/OptionsRec.h"

#include <algorithm>
#include <cstring>

#include "data/measurement/TimeUnits.h"
#include "document/activity/Activity.h"
#include "foundation/text/Langs.h"

void ClearOptions(toptionsrec& Options) { std::memset(&Options, 0, sizeof Options); }

void DefaultOptions(toptionsrec& Options) {
  ClearOptions(Options);
  toptionsrec& o = Options;
  o.Kind = 1;
  o.Duration = 20.0;
  o.DurationUnit = 1;
  o.DurationMs = TimeToMilliseconds(20.0, 1);
  o.LongFrequency = 4;
  o.NewFreqUnit = 0;
  o.NumPoints = 80.0;
  o.AlwaysQuickly = 0;

  if (tlangs* languages = LanguageList(); languages && DefaultLanguageIndex() >= 0) {
    std::string code = languages->Item(DefaultLanguageIndex())->Code;
    bool loaded = false;
    SwitchActivityLanguage(code, code, false, loaded);
    SetOptionsLanguage(o, code);
  }

  o.PreTriggerTime = 0.0;
  o.PreTriggerTimeUnit = 1;
  o.PreTriggerMs = TimeToMilliseconds(0.0, 1);
  o.PupilLevel = 2;
  o.DoubleClickType = 1;
  o.MonitorSpeed = 30;
  o.MeasureMode = 1;
  o.EventDrivenSamples = 100;
  o.ManualSamples = 10;
  o.DelayMs = 1000;
  o.Delay = 1.0;
  o.DelayUnit = 2;

  o.FirstPointAtStart = 1;
  o.RepeatUseCount = 1;
  o.RepeatCount = 2;
  o.RepeatDelayUser = 10.0;
  o.RepeatDelayUnit = 1;
  o.Reserved100 = 1;
}

std::string OptionsLanguage(const toptionsrec& Options) {
  const size_t length = std::min<size_t>(Options.Language[0], 3);
  return std::string(reinterpret_cast<const char*>(Options.Language + 1), length);
}

void SetOptionsLanguage(toptionsrec& Options, const std::string& Code) {
  const size_t length = std::min<size_t>(Code.size(), 3);
  std::memset(Options.Language, 0, sizeof Options.Language);
  Options.Language[0] = static_cast<uint8_t>(length);
  std::memcpy(Options.Language + 1, Code.data(), length);
}

bool SameOptions(const toptionsrec& A, const toptionsrec& B) { return std::memcmp(&A, &B, sizeof A) == 0; }
