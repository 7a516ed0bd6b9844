#pragma once
// The title dialog of pictures, animations, notes and texts: it asks for an element's title and
// refuses an empty one or one that another element of the same table carries. On OK the
// element carries the new title and holds its sorted place in the table.
#include <string>

#include "foundation/collections/KestoColl.h"
#include "shell/dialogs/KestoDialog.h"

class TPicAnimChange : public TKestoDialog {
public:
  // The element and the table stay the caller's.
  TPicAnimChange(TComponent* AOwner, const std::string& ATitle, TKestoObject* AElement, TKestoColl* ATable);

  TLabel* st_Description;
  TEdit* id_picoms;
  TButton* OKBtn;
  TButton* CancelBtn;
  TButton* EditBtn;

  std::string Title;
  TKestoObject* Element;
  TKestoColl* Table;

  // The title edit becomes a validated edit of object names.
  void AfterCreate() override;
  // The caption and the element's current name.
  void Setup() override;
  bool Apply() override;
};
