#include "shell/changes/model/NewActivity.h"

#include "data/measurement/TimeUnits.h"
#include "document/activity/OptionsRec.h"
#include "document/settings/ProgramSettings.h"
#include "foundation/services/Paths.h"

TNewActivityPresets& NewActivityPresets() {
  static TNewActivityPresets presets;
  return presets;
}

void ResetNewActivityPresets() { NewActivityPresets() = TNewActivityPresets(); }

void ApplyNewActivityPresets(const TNewActivityPresets& Presets, toptionsrec& Options, std::string& InterfaceName) {
  InterfaceName =
      Presets.Interface.empty() ? std::string() : JoinPath(ProgramSettings().BoxesFolder, Presets.Interface + ".box");
  if (Presets.Duration > 0.0) {
    Options.Duration = Presets.Duration;
    Options.DurationUnit = Presets.DurationUnit;
    Options.DurationMs = TimeToMilliseconds(Options.Duration, Options.DurationUnit);
  }
  if (Presets.Frequency > 0) {
    Options.LongFrequency = Presets.Frequency;
    Options.NewFreqUnit = 0;
  }
}
