#include "SensorDatabase.h"

#include <fstream>
#include <mutex>

#include "DevicePaths.h"
#include "WideText.h"

namespace bexil {

namespace {

// A database without tables: the document must open for reading; nothing is read from it.
class DocumentOnlyDatabase final : public SensorDatabase {
 public:
  bool LoadDocument(const std::u16string& xmlPath) override {
    try {
      std::ifstream file(platform::HostPath(Utf8FromUtf16(xmlPath)), std::ios::binary);
      return file.is_open();
    } catch (const platform::PathError&) {
      return false;
    }
  }
  bool CheckVersion() override { return true; }
  bool LoadUnits() override { return true; }
  bool LoadSensorIds() override { return true; }
  bool LoadAccessTable() override { return true; }
  bool LoadSearchTable() override { return true; }
  std::uint32_t XmlVersion() const override { return 0; }
};

std::mutex factoryMutex;
SensorDatabaseFactory installedFactory;

}  // namespace

std::unique_ptr<SensorDatabase> MakeSensorDatabase() {
  SensorDatabaseFactory factory;
  {
    std::lock_guard lock(factoryMutex);
    factory = installedFactory;
  }
  if (factory) return factory();
  return std::make_unique<DocumentOnlyDatabase>();
}

void SetSensorDatabaseFactory(SensorDatabaseFactory factory) {
  std::lock_guard lock(factoryMutex);
  installedFactory = std::move(factory);
}

}  // namespace bexil
