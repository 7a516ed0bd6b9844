#include "interface/driver/LibList.h"

#include <algorithm>
#include <memory>

#include "foundation/services/MainWindowServices.h"
#include "foundation/services/Paths.h"
#include "foundation/services/SettingsServices.h"
#include "platform/ce/Clock.h"
#include "platform/ce/DebugOutput.h"
#include "platform/ce/DevicePaths.h"
#include "platform/ce/LastError.h"

namespace {
int32_t lastLoadError = 0;
}  // namespace

int32_t LastLoadError() { return lastLoadError; }
void SetLastLoadError(int32_t Code) { lastLoadError = Code; }

namespace {

tliblist* gLibList = nullptr;

constexpr int32_t CursorBusy = -11;
constexpr int32_t CursorNone = -1;

// The program folder, "\" and a plain name ending in ".DLL": nothing that could reach elsewhere.
bool IsProgramLibraryPath(const std::string& path) {
  std::string folder = ProgramFolder();
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  if (path.size() <= folder.size() || !platform::SameDeviceName(std::string_view(path).substr(0, folder.size()), folder))
    return false;
  const std::string_view file = std::string_view(path).substr(folder.size());
  constexpr std::string_view ext = ".dll";
  if (file.size() <= ext.size() || !platform::SameDeviceName(file.substr(file.size() - ext.size()), ext)) return false;
  const std::string_view name = file.substr(0, file.size() - ext.size());
  return IsPlainName(name);
}

// The system's loader with what it may raise turned into the loader's code.
platform::HMODULE LoadModule(const std::string& path, bool& raised) {
  raised = false;
  try {
    return platform::LoadLibrary(path);
  } catch (...) {
    raised = true;
    return nullptr;
  }
}

template <class Proc>
Proc Lookup(platform::HMODULE module, const char* name) {
  return reinterpret_cast<Proc>(platform::GetProcAddress(module, name));
}
// An entry of the driver interface, looked up by its own name with its own type.
#define LOOKUP_ENTRY(Module, Name) Lookup<T##Name##Proc>(Module, #Name)

}  // namespace

tLibItem::tLibItem(std::string AName, platform::HMODULE AHandle, bool AViaBridge)
    : Name(std::move(AName)), Handle(AHandle), ViaBridge(AViaBridge) {}

tLibItem::~tLibItem() {
  bool closed = true;
  if (auto closeDll = LOOKUP_ENTRY(Handle, CloseDLL)) {
    SetScreenCursor(CursorBusy);
    closeDll();
    if (auto isClosed = LOOKUP_ENTRY(Handle, IsClosedDLL)) {
      // Bounded: a library that never reports closed must not hang the program's exit.
      int32_t polls = 1;
      while (!isClosed()) {
        if (polls >= ClosePolls) {
          closed = false;
          break;
        }
        platform::Sleep(ClosePollMs);
        ++polls;
      }
    }
    SetScreenCursor(CursorNone);
  }
  if (!closed) {
    // Its threads may still run: unloading it now could pull their code away.
    platform::OutputDebugString("Library " + Name + " did not close; it stays loaded\n");
    return;
  }
  auto canClose = LOOKUP_ENTRY(Handle, CanCloseDLL);
  if (!canClose || canClose()) platform::FreeLibrary(Handle);
}

void tLibItem::AddRef() {
  if (RefCount < INT32_MAX) ++RefCount;
}

void tLibItem::Release() {
  if (RefCount > 0) --RefCount;
}

int tliblist::Compare(void* Key1, void* Key2) {
  return static_cast<const std::string*>(Key1)->compare(*static_cast<const std::string*>(Key2));
}

void* tliblist::KeyOf(void* Item) { return &static_cast<tLibItem*>(static_cast<TObject*>(Item))->Name; }

tliblist& LibList() {
  if (!gLibList) gLibList = new tliblist;
  return *gLibList;
}

void FreeLibList() {
  delete gLibList;
  gLibList = nullptr;
}

platform::HMODULE LoadLib(const std::string& Path, bool BridgeAllowed, bool& ViaBridge) {
  if (!IsProgramLibraryPath(Path)) {
    SetLastLoadError(static_cast<int32_t>(platform::ERROR_MOD_NOT_FOUND));
    return nullptr;
  }
  tliblist& list = LibList();
  int32_t index = 0;
  std::string key = Path;
  if (list.Search(&key, index)) {
    tLibItem* item = list.Item(index);
    item->AddRef();
    ViaBridge = item->ViaBridge;
    return item->Handle;
  }

  bool raised = false;
  platform::HMODULE module = LoadModule(Path, raised);
  if (raised) {
    SetLastLoadError(LoadErrorRaised);
    return nullptr;
  }
  if (module) {
    ViaBridge = false;
  } else {
    const uint32_t error = platform::GetLastError();
    if ((error == platform::ERROR_GEN_FAILURE || error == platform::ERROR_BAD_EXE_FORMAT) && BridgeAllowed) {
      SetLastLoadError(LoadErrorNoBridge);
      platform::HMODULE bridge = LoadModule(JoinPath(ProgramFolder(), BridgeLibraryName), raised);
      if (raised) SetLastLoadError(LoadErrorRaised);
      if (bridge) {
        auto initBridge = LOOKUP_ENTRY(bridge, InitBridge);
        SetLastLoadError(initBridge ? initBridge(Path.c_str()) : LoadErrorNoInitBridge);
        if (initBridge && LastLoadError() > 0) {
          ViaBridge = true;
          module = bridge;
        } else {
          platform::FreeLibrary(bridge);
        }
      }
    } else {
      SetLastLoadError(static_cast<int32_t>(error));
    }
  }
  if (module) {
    auto item = std::make_unique<tLibItem>(Path, module, ViaBridge);
    list.Insert(static_cast<TObject*>(item.release()));
  }
  return module;
}

void FreeLib(platform::HMODULE Handle) {
  tliblist& list = LibList();
  // Several names share one module when the bridge stands in for each: the module goes with
  // its last user, and every name's item with it.
  int32_t users = 0, last = -1;
  for (int32_t i = 0; i < list.Count; ++i) {
    tLibItem* item = list.Item(i);
    if (item->Handle != Handle) continue;
    users += item->RefCount;
    if (item->RefCount > 0 || last < 0) last = i;
  }
  if (last < 0) {
    platform::FreeLibrary(Handle);
    return;
  }
  list.Item(last)->Release();
  if (users > 1) return;
  for (int32_t i = list.Count - 1; i >= 0; --i)
    if (list.Item(i)->Handle == Handle) list.AtFree(i);
}

void* GetLibProc(platform::HMODULE Module, const std::string& Name, THasProcProc Availability) {
  if (Availability && !Availability(Name.c_str())) return nullptr;
  return platform::GetProcAddress(Module, Name);
}
