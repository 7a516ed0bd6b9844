#include "foundation/text/MDConstants.h"

#include <algorithm>

#include "foundation/settings/ConfigFileObj.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/conversion/NumberText.h"

TMDCon::TMDCon(const std::string& ASymbol, const std::string& AUnit, const std::string& AValue,
               const std::string& AGroup, const std::string& AQuantity, int32_t ALacQuantity)
    : Value(AValue), Unit(AUnit), Symbol(ASymbol), Group(AGroup) {
  SetQuantity(AQuantity, ALacQuantity);
}

void TMDCon::SetQuantity(const std::string& AQuantity, int32_t ALacQuantity) {
  LacQuantity = ALacQuantity;
  if (ALacQuantity == -1)
    Quantity = AQuantity;
  else
    Quantity = Lstr(static_cast<uint16_t>(ALacQuantity));
}

std::unique_ptr<TMDCon> TMDCon::Clone() const {
  return std::make_unique<TMDCon>(Symbol, Unit, Value, Group, Quantity, LacQuantity);
}

TMDConstants::TMDConstants(const std::string& AFileName) : FileName(AFileName) {
  GroupNames.SetCaseSensitive(true);
  Load();
}

TMDConstants::~TMDConstants() = default;

std::unique_ptr<TMDCon> TMDConstants::Items(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return items_[static_cast<size_t>(Index)]->Clone();
}

std::unique_ptr<TStringList> TMDConstants::SectionNames() const {
  auto names = std::make_unique<TStringList>();
  names->SetCaseSensitive(true);
  names->Assign(GroupNames);
  return names;
}

void TMDConstants::Load() {
  TConfigFileObj file(FileName, false);
  const int32_t types = std::min(file.ReadInteger("types", "no", 0), MaxTypes);
  UserType = file.ReadString("types", "usersection", "type1");
  UserGroupName = file.ReadString(UserType, "name", "User Defined Constants");
  const char separator = ProgramDecimalSeparator();
  for (int32_t k = 1; k <= types; ++k) {
    const std::string type = "type" + std::to_string(k);
    const std::string group = file.ReadString(type, "name", "");
    const int32_t count = std::min(file.ReadInteger(type, "no", 0), MaxConstantsPerType);
    const std::string start = file.ReadString(type, "section", "");
    for (int32_t i = 1; i <= count; ++i) {
      const std::string section = start + std::to_string(i);
      std::string value = file.ReadString(section, "value", "");
      std::replace(value.begin(), value.end(), '.', separator);
      AddConstant(group, file.ReadString(section, "symbol", ""), file.ReadString(section, "unit", ""), value,
                  file.ReadString(section, "quantity", ""), file.ReadInteger(section, "lac_quantity", -1));
    }
  }
}

void TMDConstants::AddConstant(const std::string& Group, const std::string& Symbol, const std::string& Unit,
                               const std::string& Value, const std::string& Quantity, int32_t LacQuantity) {
  const std::string group = Group.empty() ? UserGroupName : Group;
  if (auto found = bySymbol_.find(Symbol); found == bySymbol_.end()) {
    bySymbol_.emplace(Symbol, items_.size());
    items_.push_back(std::make_unique<TMDCon>(Symbol, Unit, Value, group, Quantity, LacQuantity));
  } else {
    TMDCon& con = *items_[found->second];
    con.Unit = Unit;
    con.Value = Value;
    con.Group = group;
    con.SetQuantity(Quantity, LacQuantity);
  }
  if (GroupNames.IndexOf(group) < 0) GroupNames.Add(group);
}
