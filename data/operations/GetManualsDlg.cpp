#include "data/operations/GetManualsDlg.h"

#include "data/measurement/ValueColl.h"

// Until the dialog fills it in, the quantity is an empty cell.
temptydescription::temptydescription(int32_t APosition, const std::string& AName, const std::string& AUnitText)
    : Position(APosition), Status(ValueStatus::EmptyRow), Name(AName), UnitText(AUnitText) {}

TGetManualsDlg::TGetManualsDlg(platform::HWND AOwner, const std::string& ATitle, tOWLcollection& AEntries)
    : Owner(AOwner), Title(ATitle), Entries(AEntries) {}

std::unique_ptr<TGetManualsDlg> CreateGetManualsDlg(platform::HWND Owner, const std::string& Title,
                                                    tOWLcollection& Entries) {
  const auto services = ShellServices();
  if (!services->GetManualsDlg) return nullptr;
  return services->GetManualsDlg(Owner, Title, Entries);
}
