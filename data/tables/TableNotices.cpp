#include "data/tables/TableNotices.h"

#include <memory>
#include <unordered_map>

#include "foundation/services/MainWindowServices.h"
#include "platform/win/Window.h"

namespace {

struct TBinding {
  uint32_t Identity;
  TColumnCollection* Columns;
};

// Only the user-interface thread binds, frees and looks up tables.
std::unordered_map<const TObject*, TBinding>& Bindings() {
  static std::unordered_map<const TObject*, TBinding> bindings;
  return bindings;
}

std::unordered_map<uint32_t, TObject*>& Identities() {
  static std::unordered_map<uint32_t, TObject*> identities;
  return identities;
}

uint32_t gLastIdentity = 0;

}  // namespace

uint32_t BindTableColumns(TObject* Table, TColumnCollection* Columns) {
  if (!Table) return 0;
  auto [at, added] = Bindings().try_emplace(Table, TBinding{0, Columns});
  if (added) {
    at->second.Identity = ++gLastIdentity;
    Identities()[at->second.Identity] = Table;
  } else {
    at->second.Columns = Columns;
  }
  return at->second.Identity;
}

void ForgetTable(TObject* Table) {
  auto at = Bindings().find(Table);
  if (at == Bindings().end()) return;
  Identities().erase(at->second.Identity);
  Bindings().erase(at);
}

void ForgetTableColumns(TColumnCollection* Columns) {
  if (!Columns) return;
  for (auto& [table, binding] : Bindings())
    if (binding.Columns == Columns) binding.Columns = nullptr;
}

TColumnCollection* ColumnsOfTable(const TObject* Table) {
  if (!Table) return nullptr;
  const auto at = Bindings().find(Table);
  return at == Bindings().end() ? nullptr : at->second.Columns;
}

uint32_t TableIdentity(const TObject* Table) {
  if (!Table) return 0;
  const auto at = Bindings().find(Table);
  return at == Bindings().end() ? 0 : at->second.Identity;
}

TObject* TableOfIdentity(uint32_t Identity) {
  const auto at = Identities().find(Identity);
  return at == Identities().end() ? nullptr : at->second;
}

void SendTableNotice(platform::UINT Msg, TObject* Table) {
  platform::SendMessage(MainWindowHandle(), Msg, 0, std::make_unique<TTableNotice>(TableIdentity(Table)));
}

void PostTableNotice(platform::UINT Msg, TObject* Table) {
  platform::PostMessage(MainWindowHandle(), Msg, 0, std::make_unique<TTableNotice>(TableIdentity(Table)));
}

TObject* NoticeTable(platform::LPARAM lParam) {
  if (!lParam) return nullptr;
  return TableOfIdentity(reinterpret_cast<const TTableNotice*>(lParam)->Identity);
}
