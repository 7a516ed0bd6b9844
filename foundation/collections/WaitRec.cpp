#include "foundation/collections/WaitRec.h"

#include "foundation/services/MainWindowServices.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

TWaitRec::TWaitRec(uint8_t AKind, TObject* ATarget, int32_t AIntValue)
    : Target(ATarget), Kind(AKind), IntValue(AIntValue) {}

std::unique_ptr<TWaitRec> TWaitRec::CreateWithValues(uint8_t AKind, TObject* ATarget, double V1, double V2, double V3,
                                                     double V4, int32_t AIntValue) {
  auto rec = std::make_unique<TWaitRec>(AKind, ATarget, AIntValue);
  rec->HasValues = true;
  rec->Values[0] = V1;
  rec->Values[1] = V2;
  rec->Values[2] = V3;
  rec->Values[3] = V4;
  return rec;
}

bool PostWaitRec(std::unique_ptr<TWaitRec> Rec) {
  return platform::PostMessage(MainWindowHandle(), platform::WM_DEFERRED_COMMAND, 0, std::move(Rec));
}

void SendWaitRec(std::unique_ptr<TWaitRec> Rec) {
  platform::SendMessage(MainWindowHandle(), platform::WM_DEFERRED_COMMAND, 0, std::move(Rec));
}
