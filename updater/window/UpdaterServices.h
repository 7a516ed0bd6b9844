#pragma once
// What the updater's window needs of what runs it, one member per service: the program installs
// none, a test installs its own record whole; an empty member is a service that is not there,
// and the function that calls it answers as its comment says.
#include <functional>
#include <memory>
#include <string>

struct TUpdaterServices {
  // TBexilUpdateForm::MessageBox: without it a Qt message box.
  std::function<void(const std::string& Text, const std::string& Caption)> MessageBox = {};
};

// Replaces the installed services whole; an empty record removes them all.
void InstallUpdaterServices(TUpdaterServices Services);
// The installed record; it stays valid for the caller while another is installed meanwhile.
std::shared_ptr<const TUpdaterServices> UpdaterServices();
