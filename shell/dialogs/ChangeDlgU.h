#pragma once
// The title dialog of notes and texts: its form has no visible Edit button.
#include "shell/dialogs/PicAnimChangeU.h"

class TChangeDlg : public TPicAnimChange {
public:
  TChangeDlg(TComponent* AOwner, const std::string& ATitle, TKestoObject* AElement, TKestoColl* ATable);
};
