// Loading a sensor description file of n sensors, each with an access and a search entry, the
// way the library's open sequence reads it. Linear in the sensors.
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

std::string SensorFile(int n) {
  std::string list, access, search;
  for (int i = 0; i < n; ++i) {
    std::string id = std::to_string(i);
    id.insert(id.begin(), 'S');
    Append(list, {"<SENSOR_LIST type=\"SCC\"><UNIQUE_ID>", id, "</UNIQUE_ID></SENSOR_LIST>\n"});
    Append(access, {"<SENSOR_LIST_ACCESS uid=\"", id,
                    "\"><SCC_ADDRESS>0x50</SCC_ADDRESS><SCC_READ_TYPE>READ_ADC_DATA</SCC_READ_TYPE>"
                    "<SCC_RANGE_MAX>16383</SCC_RANGE_MAX><MULTIUNIT>1</MULTIUNIT><SENSOR_UNIT1>U_V</SENSOR_UNIT1>"
                    "<UNIT_RANGE_MIN1>-10.0</UNIT_RANGE_MIN1><UNIT_RANGE_MAX1>10.0</UNIT_RANGE_MAX1>"
                    "</SENSOR_LIST_ACCESS>\n"});
    Append(search, {"<SENSOR_LIST_SEARCH uid=\"", id, "\"><SCC_ADDRESS>0x71</SCC_ADDRESS><SCC_REG_READ_UNIQUE_ID1>", id,
                    "</SCC_REG_READ_UNIQUE_ID1></SENSOR_LIST_SEARCH>\n"});
  }
  std::string file;
  Append(file, {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONTACTS>\n<ZRK_XML_VERSION>20240301</ZRK_XML_VERSION>\n"
                "<ZRK_UNIT_LIST><UNIT_LIST type=\"UNIT\"><UNIT_ID>U_V</UNIT_ID><UNIT_DISP>V</UNIT_DISP>"
                "<UNIT_NAME>Voltage</UNIT_NAME></UNIT_LIST></ZRK_UNIT_LIST>\n<ZRK_SENSORS>\n",
                list, "</ZRK_SENSORS>\n<ZRK_SENSORS_SCC_ACCESS>\n", access,
                "</ZRK_SENSORS_SCC_ACCESS>\n<ZRK_SENSORS_SEARCH>\n", search, "</ZRK_SENSORS_SEARCH>\n</CONTACTS>\n"});
  return file;
}

void LoadSensorFile(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string folder = (std::filesystem::temp_directory_path() / "sdb-bench-XXXXXX").string();
  if (!::mkdtemp(folder.data())) throw std::runtime_error("cannot make a scratch folder");
  std::ofstream(std::filesystem::path(folder) / "sensor.xml", std::ios::binary) << SensorFile(n);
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

}  // namespace

BENCHMARK(LoadSensorFile)->RangeMultiplier(4)->Range(64, 4096)->Complexity()->Unit(benchmark::kMillisecond);
