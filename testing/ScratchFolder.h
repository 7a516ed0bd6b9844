#pragma once
// A fresh, empty folder for one test: under KESTO_TEST_TMP (set by ctest), else the system's
// temporary folder. Each call gives a new folder; the caller removes it when done.
#include <filesystem>
#include <string>

std::filesystem::path MakeScratchFolder(const std::string& prefix);
