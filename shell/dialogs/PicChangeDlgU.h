#pragma once
// The title dialog of pictures and animations.
#include "shell/dialogs/PicAnimChangeU.h"

class TPicChangeDlg : public TPicAnimChange {
public:
  using TPicAnimChange::TPicAnimChange;
  // The Edit button is hidden once laid out.
  void Setup() override;
};
