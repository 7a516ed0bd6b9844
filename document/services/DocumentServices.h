#pragma once
// What the document layer needs of the layers above it, one member per service: the opening of
// the sensor-library texts, which the interface layer reads. The composition root installs the
// record (the interface layer changes its own members of it, the test harness installs its own);
// an empty member is a service that is not there, and the function that calls it answers as its
// comment says. A new service is one member here and one function that calls it.
#include <functional>
#include <memory>
#include <string>

struct TDocumentServices {
  // OpenSensorLibraryTexts (document/settings/ProgramSettings.h): without it the file only has
  // to load as a language file.
  std::function<bool(const std::string& FileName)> SensorLibraryTexts = {};
};

// Replaces the installed services whole; an empty record removes them all.
void InstallDocumentServices(TDocumentServices Services);
// Installs a copy of the installed record with Change applied to it.
void ChangeDocumentServices(const std::function<void(TDocumentServices&)>& Change);
// The installed record; it stays valid for the caller while another is installed meanwhile.
std::shared_ptr<const TDocumentServices> DocumentServices();
