#include "data/activity/FAT.h"

#include "foundation/services/MainWindowServices.h"
#include "platform/win/Messages.h"
#include "foundation/text/NumberText.h"
#include "data/tables/SourceNames.h"
#include "data/tables/TableNotices.h"

TFAT::TFAT(int32_t ALimit, int32_t ADelta, bool AFullPaths) : TKestoColl(ALimit, ADelta), FullPaths(AFullPaths) {}

std::string TFAT::UniqueName(const std::string& AName, const TKestoObject* AExclude) {
  std::string name = AName;
  MakeNameUnique(name, AExclude, false);
  return name;
}

void TFAT::MakeNameUnique(std::string& AName, const TKestoObject* AExclude, bool ALinear) {
  auto taken = [&](const std::string& candidate) {
    if (ALinear) {
      for (int32_t i = 0; i < Count; ++i) {
        const TKestoObject* e = ItemAt(i);
        if (e != AExclude && e->Name() == candidate) return true;
      }
      return false;
    }
    std::string key = candidate;
    int32_t index = 0;
    return Search(&key, index) && ItemAt(index) != AExclude;
  };
  if (!taken(AName)) return;
  std::string candidate;
  int32_t n = 1;
  do candidate = AName + " (" + IntToText(++n) + ")";
  while (taken(candidate));
  AName = candidate;
}

TFatElementWithDefaults* TFatWithDefaults::Element(int32_t Index) { return AtAs<TFatElementWithDefaults>(Index); }

TFatElementWithDefaults* TFatWithDefaults::FindOrAddForChannel(const TChanDescription* ASource, bool ACreate,
                                                               const TFatElementWithDefaults* AExclude) {
  for (int32_t i = 0; i < Count; ++i) {
    TFatElementWithDefaults* e = Element(i);
    if (e->IsConnected() && e != AExclude && ::Compare(e->Connection(), ASource) == 0) return e;
  }
  if (!ACreate || !ElementClass) return nullptr;
  std::unique_ptr<TFatElementWithDefaults> element = ElementClass(ASource);
  if (!element) return nullptr;
  std::string name = element->Name();
  int32_t index = 0;
  if (Search(&name, index)) {
    MakeNameUnique(name, nullptr, false);
    // A new name, not an edit: the element's own flag stays as it was.
    const bool modified = element->Modified();
    element->SetName(name);
    element->SetModified(modified);
  }
  TFatElementWithDefaults* e = element.get();
  if (!Insert(static_cast<TObject*>(e))) return nullptr;
  element.release();
  return e;
}

TFatElementWithDefaults::TFatElementWithDefaults(const std::string& AFileName, const std::string& AName)
    : TFATElement(AFileName, AName) {
  BindTableColumns(this, nullptr);
}

TFatElementWithDefaults::~TFatElementWithDefaults() { ForgetTable(this); }

void TFatElementWithDefaults::Detach(bool ANotify, bool AReSort) {
  Disconnect();
  const std::string stripped = StripDefaultSuffix(Name());
  if (stripped != Name()) Rename(stripped, AReSort, ANotify);
}

void TFatElementWithDefaults::Rename(const std::string& AName, bool AReSort, bool ANotify) {
  if (AName == Name()) return;
  std::string name = AName;
  TFAT* owner = OwnerCollection();
  if (owner) owner->MakeNameUnique(name, this, true);
  SetName(name);
  if (AReSort && owner) owner->Reposition(this);
  if (ANotify) SendTableNotice(platform::WM_ITEM_CHANGED, this);
}
