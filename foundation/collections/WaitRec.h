#pragma once
// Deferred commands: a request to show a new element, posted to the main window (WM_USER+115)
// so that it is handled after the creating code has returned. The queue owns the record until
// the main window's handler frees it; a dropped message frees it too.
#include <cstdint>
#include <memory>

#include "platform/win/Handles.h"
#include "platform/rtl/Object.h"

class TWaitRec : public TObject {
public:
  TWaitRec(uint8_t AKind, TObject* ATarget, int32_t AIntValue);
  static std::unique_ptr<TWaitRec> CreateWithValues(uint8_t AKind, TObject* ATarget, double V1, double V2, double V3,
                                                    double V4, int32_t AIntValue);

  TObject* Target;  // not owned
  uint8_t Kind;     // the page kind of the pane that is to show the target
  bool HasValues = false;
  double Values[4] = {0, 0, 0, 0};
  int32_t IntValue;
};

// Page kinds the main window acts on.
enum : uint8_t {
  wkExplanation = 1,
  wkPicture = 2,
  wkNotes = 4,
  wkDiagram = 5,
  wkTable = 6,
  wkWeb = 10,
};

// Posts the record to the main window; false when there is no main window (the record is freed).
bool PostWaitRec(std::unique_ptr<TWaitRec> Rec);
// The one synchronous form: the main window handles and frees the record before this returns.
void SendWaitRec(std::unique_ptr<TWaitRec> Rec);
