// Loading a sensor description file of n sensors, each with an access and a search entry, the
// way the library's open sequence reads it. Linear in the sensors, also with many units per
// sensor (a unit list that grows with the sensors, as in a file of 22,000 units for 3,000
// sensors).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/ce/DevicePaths.h"
#include "sdk/database/SensorDatabase.h"

namespace {

void Append(std::string& out, std::initializer_list<std::string_view> parts) {
  for (std::string_view part : parts) out.append(part);
}

// unitsPerSensor 0: every sensor names the one unit U_V; otherwise each names that many units
// of its own, all in the unit list.
std::string SensorFile(int n, int unitsPerSensor = 0) {
  std::string list, access, search, units;
  for (int i = 0; i < n; ++i) {
    std::string id = std::to_string(i);
    id.insert(id.begin(), 'S');
    Append(list, {"<SENSOR_LIST type=\"SCC\"><UNIQUE_ID>", id, "</UNIQUE_ID></SENSOR_LIST>\n"});
    std::string unitEntries;
    if (unitsPerSensor == 0) {
      unitEntries = "<SENSOR_UNIT1>U_V</SENSOR_UNIT1><UNIT_RANGE_MIN1>-10.0</UNIT_RANGE_MIN1>"
                    "<UNIT_RANGE_MAX1>10.0</UNIT_RANGE_MAX1>";
    }
    for (int k = 1; k <= unitsPerSensor; ++k) {
      const std::string unit = "U_" + id + "_" + std::to_string(k), number = std::to_string(k);
      Append(units, {"<UNIT_LIST type=\"UNIT\"><UNIT_ID>", unit, "</UNIT_ID><UNIT_DISP>u", number,
                     "</UNIT_DISP></UNIT_LIST>\n"});
      Append(unitEntries, {"<SENSOR_UNIT", number, ">", unit, "</SENSOR_UNIT", number, ">"});
    }
    Append(access, {"<SENSOR_LIST_ACCESS uid=\"", id,
                    "\"><SCC_ADDRESS>0x50</SCC_ADDRESS><SCC_READ_TYPE>READ_ADC_DATA</SCC_READ_TYPE>"
                    "<SCC_RANGE_MAX>16383</SCC_RANGE_MAX><MULTIUNIT>1</MULTIUNIT>",
                    unitEntries, "</SENSOR_LIST_ACCESS>\n"});
    Append(search, {"<SENSOR_LIST_SEARCH uid=\"", id, "\"><SCC_ADDRESS>0x71</SCC_ADDRESS><SCC_REG_READ_UNIQUE_ID1>", id,
                    "</SCC_REG_READ_UNIQUE_ID1></SENSOR_LIST_SEARCH>\n"});
  }
  std::string file;
  Append(file, {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONTACTS>\n<ZRK_XML_VERSION>20240301</ZRK_XML_VERSION>\n"
                "<ZRK_UNIT_LIST><UNIT_LIST type=\"UNIT\"><UNIT_ID>U_V</UNIT_ID><UNIT_DISP>V</UNIT_DISP>"
                "<UNIT_NAME>Voltage</UNIT_NAME></UNIT_LIST>\n",
                units, "</ZRK_UNIT_LIST>\n<ZRK_SENSORS>\n",
                list, "</ZRK_SENSORS>\n<ZRK_SENSORS_SCC_ACCESS>\n", access,
                "</ZRK_SENSORS_SCC_ACCESS>\n<ZRK_SENSORS_SEARCH>\n", search, "</ZRK_SENSORS_SEARCH>\n</CONTACTS>\n"});
  return file;
}

void LoadSensorFile(benchmark::State& state, int unitsPerSensor) {
  const int n = static_cast<int>(state.range(0));
  std::string folder = (std::filesystem::temp_directory_path() / "sdb-bench-XXXXXX").string();
  if (!::mkdtemp(folder.data())) throw std::runtime_error("cannot make a scratch folder");
  std::ofstream(std::filesystem::path(folder) / "sensor.xml", std::ios::binary) << SensorFile(n, unitsPerSensor);
  platform::SetDeviceRoot(folder);
  for (auto _ : state) {
    auto db = bexil::MakeSensorDatabase();
    const bool loaded = db->LoadDocument(u"\\sensor.xml") && db->CheckVersion() && db->LoadUnits() &&
                        db->LoadSensorIds() && db->LoadAccessTable() && db->LoadSearchTable();
    if (!loaded || db->SensorCount() != n) {
      state.SkipWithError("the generated file did not load");
      break;
    }
    benchmark::DoNotOptimize(db);
  }
  platform::SetDeviceRoot({});
  std::filesystem::remove_all(folder);
  state.SetComplexityN(n);
}

void LoadSensorFileOneUnit(benchmark::State& state) { LoadSensorFile(state, 0); }
// Seven units of its own per sensor, as in the file of 22,000 units and 3,000 sensors.
void LoadSensorFileManyUnits(benchmark::State& state) { LoadSensorFile(state, 7); }

}  // namespace

BENCHMARK(LoadSensorFileOneUnit)->RangeMultiplier(4)->Range(64, 4096)->Complexity()->Unit(benchmark::kMillisecond);
// Up to 3,000 sensors and 21,000 units, 3 MB (the file cap is 4 MiB).
BENCHMARK(LoadSensorFileManyUnits)->Arg(375)->Arg(750)->Arg(1500)->Arg(3000)->Complexity()->Unit(benchmark::kMillisecond);
