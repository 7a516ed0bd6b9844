#include "interface/boxes/BoardList.h"

#include <memory>

#include "data/tables/FAT.h"
#include "document/settings/ProgramSettings.h"
#include "foundation/services/Paths.h"
#include "foundation/settings/ConfigFileObj.h"
#include "foundation/conversion/NumberText.h"
#include "interface/driver/LibList.h"
#include "interface/sensors/SenLaF.h"

namespace {

std::unique_ptr<TFAT> gBoardList;

// The list holds few libraries; a count beyond this is a broken file, not a list.
constexpr int32_t kMaxListed = 256;

}  // namespace

tDLLElement::tDLLElement(const std::string& AFileName, const std::string& AName) : TFATElement(AFileName, AName) {}

TFAT* BoardList() { return gBoardList.get(); }

void FreeDriverList() { gBoardList.reset(); }

void LoadDriverList() {
  if (gBoardList) {
    gBoardList->FreeAll();
  } else {
    gBoardList = std::make_unique<TFAT>(5, 5, false);
  }
  const std::string path = ProgramSettings().LocalSettingsFile;
  if (path.empty() || !FileFound(path)) return;
  TConfigFileObj file(path, false);
  const int32_t count = file.ReadInteger("Board", "Number", 0);
  for (int32_t i = 1; i <= count && i <= kMaxListed; ++i) {
    const std::string number = std::to_string(i);
    const std::string fileName = UpperText(file.ReadString("Board", "DLL" + number, ""));
    std::string longName = file.ReadString("Board", "LongDLL" + number, "");
    longName = longName.empty() ? FileNameWithoutExt(fileName) : TranslateBoxText(longName);
    auto element = std::make_unique<tDLLElement>(fileName, longName);
    element->GroupIndex = file.ReadInteger(fileName, "ImportExportGroupIndex", 0);
    const int32_t typeName = file.ReadInteger(fileName, "ImportExportTypeNameIndex", 0);
    if (typeName > 0 && typeName <= 0xFFFF)
      element->TypeName = SensorLibraryText("ImportExportName", static_cast<uint16_t>(typeName));
    element->ExportDevice = file.ReadInteger(fileName, "ExportDevice", 0) == 1;
    element->ImportDevice = file.ReadInteger(fileName, "ImportDevice", 0) == 1;
    // A second library under a long name already listed is refused by the table.
    if (gBoardList->Insert(static_cast<TObject*>(element.get()))) element.release();
  }
}

bool IsListedDriver(const std::string& Name) {
  if (!gBoardList) return false;
  const std::string wanted = UpperText(FileNameWithoutExt(Name)) + ".DLL";
  for (int32_t i = 0; i < gBoardList->Count; ++i) {
    auto* element = static_cast<tDLLElement*>(static_cast<TObject*>(gBoardList->At(i)));
    if (UpperText(element->FileName) == wanted) return true;
  }
  return false;
}

bool FileInterfacesListed(const std::string& BoxFileName) {
  TConfigFileObj file(BoxFileName, false);
  const int32_t count = file.ReadInteger("Interfaces", "Number", 0);
  for (int32_t i = 1; i <= count && i <= kMaxListed; ++i) {
    const std::string name = file.ReadString("Interfaces", "Interface" + std::to_string(i), "");
    if (IsPlainName(name) && IsListedDriver(name)) return true;
  }
  return false;
}
