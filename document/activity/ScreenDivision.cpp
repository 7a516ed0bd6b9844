#include "document/activity/ScreenDivision.h"

#include "platform/rtl/Exceptions.h"

namespace {

[[noreturn]] void IndexError(int32_t AIndex) {
  throw Exception("List index (" + std::to_string(AIndex) + ") out of bounds");
}

}  // namespace

TKwadrantIndeling::TKwadrantIndeling(uint8_t AKind, const std::string& AName, const std::string& ADescription,
                                     std::unique_ptr<TStringList> AData, int32_t ANumber,
                                     std::unique_ptr<TChanDescription> ASource)
    : TKestoObject(AName),
      Kind(AKind),
      Data(std::move(AData)),
      Description(ADescription),
      Number(ANumber),
      Source(std::move(ASource)) {}

TKwadrantIndeling* TScreenDivision::GetQuadrant(int32_t AIndex) const {
  if (AIndex < 1 || AIndex > Count()) IndexError(AIndex);
  return panes_[static_cast<size_t>(AIndex - 1)].get();
}

void TScreenDivision::PutQuadrant(int32_t AIndex, std::unique_ptr<TKwadrantIndeling> APane) {
  if (AIndex == Count() + 1) {
    panes_.push_back(std::move(APane));
    return;
  }
  if (AIndex < 1 || AIndex > Count()) IndexError(AIndex);
  panes_[static_cast<size_t>(AIndex - 1)] = std::move(APane);
}

std::unique_ptr<TScreenDivision> TScreenDivision::CreateEmpty() {
  auto division = std::make_unique<TScreenDivision>();
  for (int32_t i = 1; i <= 4; ++i)
    division->PutQuadrant(i, std::make_unique<TKwadrantIndeling>(pkEMPTY, "", "", nullptr, 0, nullptr));
  division->ActivePane = 1;
  division->IsMaximized = false;
  division->SetLayoutDesc(nullptr);
  return division;
}
