#pragma once
// The sensor description database inside the device context: the loaded document and the
// tables the open sequence builds from it, one step at a time (the open chain maps each step's
// failure to its own last error).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace bexil {

class SensorDatabase {
 public:
  virtual ~SensorDatabase() = default;

  // xmlPath is a device path.
  virtual bool LoadDocument(const std::u16string& xmlPath) = 0;
  // Also sets the version number.
  virtual bool CheckVersion() = 0;
  virtual bool LoadUnits() = 0;
  virtual bool LoadSensorIds() = 0;
  virtual bool LoadAccessTable() = 0;
  virtual bool LoadSearchTable() = 0;
  virtual std::uint32_t XmlVersion() const = 0;
};

using SensorDatabaseFactory = std::function<std::unique_ptr<SensorDatabase>()>;

// The database each new device context gets.
std::unique_ptr<SensorDatabase> MakeSensorDatabase();
// For tests; an empty factory brings the library's own back.
void SetSensorDatabaseFactory(SensorDatabaseFactory factory);

}  // namespace bexil
