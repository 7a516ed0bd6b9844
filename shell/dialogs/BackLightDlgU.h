#pragma once
// The power dialog: after how long the backlight switches off on battery and on mains power,
// and the power source and battery charge while it is open. The program repairs the backlight
// settings once at start.
#include <array>
#include <cstdint>

#include "shell/dialogs/KestoDialog.h"

// The seconds of each item of the time-out lists ("Never" to "30 minutes").
inline constexpr std::array<uint32_t, 9> BacklightTimeoutSeconds = {0, 15, 30, 60, 120, 300, 600, 900, 1800};

class TBackLightDlg : public TKestoDialog {
public:
  explicit TBackLightDlg(TComponent* AOwner);

  TComboBox* cb_battery;
  TComboBox* cb_power;
  TLabel* Label1;
  TLabel* Label2;
  TLabel* st_PercentUnknown;
  TLabel* st_bat;
  TLabel* st_ac;
  TLabel* id_percent;
  TLabel* st_charging;
  TTimer* batTimer;

  // 2: the lists from the registry and the power status shown; 1: the chosen time-outs written.
  void TransferData(uint16_t Direction) override;
  // The power status, asked for afresh.
  void batTimerTimer(TObject* Sender);
};

// The item of the first time-out of at least the stored seconds (unsigned), the last when none.
int32_t BacklightTimeoutIndex(uint32_t Seconds);

// At program start: the time-outs that a triggered run kept come back, and a source switched
// on with no time-out (0 or -1) is switched off.
void RepairBacklightSettings();
