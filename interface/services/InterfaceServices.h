#pragma once
// What the interface layer needs of the layers above it, one member per service. The composition
// root installs the record whole with the box window's services (AddBoxWindowServices), a test
// its own; an empty member is a service that is not there, and the
// function that calls it answers as its comment says.
#include <functional>
#include <memory>
#include <string>

class TBoard;

struct TInterfaceServices {
  // initcardint (interface/driver/RunClock.h): answers true when an activity is open whose box
  // window has an interface description, with that description's board (nil when it was not
  // created). Empty: no activity has a board, the fallback board serves.
  std::function<bool(TBoard*& Board)> ActivityBoard;
  // The sensor-library texts (interface/sensors/SenLaF.h): told of every text asked for that the
  // file does not have. Empty: nobody is told.
  std::function<void(const std::string& Section, const std::string& Key)> MissingLibraryText;
};

// Replaces the installed services whole; an empty record removes them all.
void InstallInterfaceServices(TInterfaceServices Services);
// The installed record; it stays valid for the caller while another is installed meanwhile.
std::shared_ptr<const TInterfaceServices> InterfaceServices();
