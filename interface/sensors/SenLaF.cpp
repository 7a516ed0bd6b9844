#include "interface/sensors/SenLaF.h"

#include <exception>

#include "data/services/DataServices.h"
#include "data/tables/FAT.h"
#include "document/services/DocumentServices.h"
#include "document/settings/CommandLine.h"
#include "document/settings/ProgramSettings.h"
#include "foundation/services/Paths.h"
#include "foundation/settings/MemIniFile.h"
#include "foundation/conversion/NumberText.h"
#include "interface/sensors/Actuator.h"
#include "interface/services/InterfaceServices.h"

namespace {

std::unique_ptr<tSenLaF> gTexts;

std::string Extension(const std::string& Path) {
  const std::string name = FileNameOf(Path);
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : UpperText(name.substr(dot));
}

}  // namespace

tSenLaF::tSenLaF(const std::string& FileName) : tLanguageFile(FileName, true, true), Loaded(FileFound(FileName)) {}

std::string tSenLaF::TextByKey(const std::string& Section, const std::string& Key) {
  std::string text = ReadText(Section, Key);
  if (!Found) {
    const auto services = InterfaceServices();
    if (services->MissingLibraryText) services->MissingLibraryText(Section, Key);
  }
  return text;
}

std::string tSenLaF::TextByNumber(const std::string& Section, uint16_t Number) {
  return TextByKey(Section, IntToText(Number));
}

std::string tSenLaF::TextByNumberOr(const std::string& Section, uint16_t Number, const std::string& Default) {
  std::string text = TextByNumber(Section, Number);
  return text.empty() ? Default : text;
}

bool LoadSensorLibraryTexts(const std::string& FileName) {
  gTexts.reset();
  try {
    auto texts = std::make_unique<tSenLaF>(FileName);
    if (!texts->Loaded) return false;
    gTexts = std::move(texts);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void InstallSensorLibraryServices() {
  ChangeDocumentServices([](TDocumentServices& document) { document.SensorLibraryTexts = LoadSensorLibraryTexts; });
  TDataServices data = *DataServices();
  data.FileDisplayName = ReadFileDisplayName;
  InstallDataServices(std::move(data));
}

tSenLaF* SensorLibraryTexts() { return gTexts.get(); }

void ReleaseSensorLibraryTexts() { gTexts.reset(); }

std::string SensorLibraryText(const std::string& Section, uint16_t Number) {
  return gTexts ? gTexts->TextByNumber(Section, Number) : std::string();
}

std::string SensorLibraryTextOr(const std::string& Section, uint16_t Number, const std::string& Default) {
  return gTexts ? gTexts->TextByNumberOr(Section, Number, Default) : Default;
}

std::string SensorLibraryTextByKey(const std::string& Section, const std::string& Key) {
  return gTexts ? gTexts->TextByKey(Section, Key) : std::string();
}

std::string HardwareQuantityText() { return SensorLibraryTextByKey("HardwareQuantity", "n"); }

std::string EmptyLibraryText() { return {}; }

void SetDefaultStateNames(tActuator& Description, int32_t First, int32_t Last) {
  static constexpr int kActuatorOffsets[16] = {0, 32, 48, 48, 48, 16, 0, 48, 64, 48, 16, 32, 48, 16, 32, 48};
  int offset = 0;
  if (!Description.IsSensor && Description.NameIndex >= 0 && Description.NameIndex < 16)
    offset = kActuatorOffsets[Description.NameIndex];
  // StateNames holds 16 texts.
  if (First < 0) First = 0;
  if (Last > 15) Last = 15;
  for (int32_t i = First; i <= Last; ++i)
    Description.StateNames[i] =
        SensorLibraryTextOr("DigitalStateName", static_cast<uint16_t>(offset + i), IntToText(i));
}

std::string DescriptionHintText(const tActuator& Description, bool BrandFirst, bool GroupView, int32_t C) {
  const tActuator& d = Description;
  const bool extra = C > 1 && C <= d.NumCalibrations;
  const double low = extra ? d.Calibrations[C - 1].Min : d.Min;
  const double high = extra ? d.Calibrations[C - 1].Max : d.Max;
  const int decimals = extra ? d.Calibrations[C - 1].Decimals : d.Decimals;
  const std::string unit = extra ? d.Calibrations[C - 1].Unit : d.Unit;
  const bool digital = d.IsSensor ? d.Type == atDigitalIn : d.Type != atAnalogOut;
  const int bits = digital ? d.Bits : 0;

  std::string text;
  if (GroupView && d.GroupIndex > 0) {
    text = SensorLibraryText("GroupName", static_cast<uint16_t>(d.GroupNameIndex));
    if (!d.Ident.empty()) text += " (" + d.Ident + ")";
  } else {
    if (d.NameIndex == 0)
      text = d.Name;
    else
      text = SensorLibraryText(d.IsSensor ? "SensorName" : "ActuatorName", static_cast<uint16_t>(d.NameIndex));
    if (!d.Ident.empty())
      text += d.GroupIndex == 0 ? " (" + d.Ident + ")" : " (" + d.Ident + "-" + IntToText(d.GroupIndex) + ")";
  }
  const std::string brand = SensorLibraryText("Brand", static_cast<uint16_t>(d.BrandIndex));
  text = BrandFirst ? brand + ": " + text : text + " (" + brand + ")";
  if (!(GroupView && d.GroupNameIndex > 0)) {
    if (bits != 0)
      text += " (" + IntToText(bits) + ")";
    else if (d.IsSensor)
      text += " (" + FloatToTextTrimmed(low, decimals) + ".." + FloatToTextTrimmed(high, decimals) + unit + ")";
    else
      text += " ()";
  }
  return text;
}

std::string TranslateBoxText(const std::string& Text) { return TranslateLocalSettingText(Text); }

std::bitset<256> ParseNumberSet(const std::string& Text) {
  std::bitset<256> set;
  if (Text.empty()) return set.set();
  set.set(0);
  for (size_t i = 0; i < Text.size();) {
    if (Text[i] < '0' || Text[i] > '9') {
      ++i;
      continue;
    }
    // A long run of digits saturates instead of overflowing into a small number.
    uint32_t n = 0;
    for (; i < Text.size() && Text[i] >= '0' && Text[i] <= '9'; ++i)
      if (n < 1000) n = n * 10 + static_cast<uint32_t>(Text[i] - '0');
    if (n >= 1 && n <= 255) set.set(n);
  }
  return set;
}

std::string ReadFileDisplayName(const std::string& Path) {
  const std::string full = ExpandToFullPath(Path);
  const std::string ext = Extension(full);
  if (ext == ".QXA" || ext == ".QXR") return FileNameWithoutExt(full);
  if (ext != ".BOX") return {};
  try {
    TMemIniFile ini(full);
    const int32_t nameIndex = ini.ReadInteger("Description", "NameIndex", -1);
    if (nameIndex == -1) return ini.ReadString("Description", "Name", "");
    return SensorLibraryText("BoxName", static_cast<uint16_t>(nameIndex));
  } catch (const std::exception&) {
    return {};
  }
}
