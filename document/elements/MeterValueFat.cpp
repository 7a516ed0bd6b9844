#include "document/elements/MeterValueFat.h"

#include <algorithm>

#include "foundation/container/BinaryConfigFile.h"
#include "foundation/conversion/NumberText.h"

namespace {

// A count from a file drives no more element loads than this.
constexpr int32_t kMostElements = 65535;

std::string SubSectionName(const std::string& Section, int32_t Number) {
  std::string name = Section;
  name += '\0';
  return name + IntToText(Number);
}

}  // namespace

TMeterValueFat::TMeterValueFat() : TFatWithDefaults(10, 10, false) {}

std::unique_ptr<TStringList> TMeterValueFat::NamesUsingSource(const TChanDescription* ASource) {
  std::unique_ptr<TStringList> names;
  for (int32_t i = 0; i < Count; ++i) {
    const TMeterValueElement* e = ElementAt(i);
    if (e->IsConnected() || ::Compare(e->Source(), ASource) != 0) continue;
    if (!names) names = std::make_unique<TStringList>();
    names->Add(e->Name());
  }
  return names;
}

void TMeterValueFat::Save(tBinaryConfigFile& AFile) {
  int32_t counter = 1;
  for (int32_t i = 0; i < Count; ++i) {
    const TMeterValueElement* e = ElementAt(i);
    if (e->IsConnected()) continue;
    e->Save(AFile, SubSectionName(SectionName, counter));
    ++counter;
  }
  AFile.BeginSection(SectionName, -1);
  AFile.WriteInteger("Number", counter - 1);
  AFile.EndSection();
}

void TMeterValueFat::LoadElements(tBinaryConfigFile& AFile) {
  const int32_t n = std::clamp(AFile.ReadInteger(SectionName, "Number", 0), 0, kMostElements);
  for (int32_t i = 1; i <= n; ++i) {
    const std::string section = SubSectionName(SectionName, i);
    // A hostile count of missing sub-sections would otherwise read every default 65,535 times.
    if (!AFile.HasSection(section) && FindByName(MissingElementName)) continue;
    // A refused element comes back and is freed here.
    InsertObject(ElementLoader(AFile, section));
  }
}
