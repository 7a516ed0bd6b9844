#pragma once
// The user constants file "constants.ini": named physical constants, grouped by type, from
// which the formula editor lets the user pick. Read once, never written.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/rtl/Object.h"
#include "platform/rtl/StringList.h"

class TMDCon : public TObject {
public:
  // Quantity is AQuantity when ALacQuantity is -1, otherwise the loaded language's text of that
  // number.
  TMDCon(const std::string& ASymbol, const std::string& AUnit, const std::string& AValue, const std::string& AGroup,
         const std::string& AQuantity, int32_t ALacQuantity);
  // A copy made from the fields, so a numbered quantity text is fetched again.
  std::unique_ptr<TMDCon> Clone() const;

  int32_t LacQuantity;
  std::string Value;  // as text, with the program's decimal separator
  std::string Unit;
  std::string Symbol;
  std::string Group;
  std::string Quantity;

private:
  friend class TMDConstants;
  void SetQuantity(const std::string& AQuantity, int32_t ALacQuantity);
};

class TMDConstants : public TObject {
public:
  // A missing or unreadable file gives no constants.
  explicit TMDConstants(const std::string& AFileName);
  ~TMDConstants() override;

  int Count() const { return static_cast<int>(items_.size()); }
  // A copy owned by the caller; nil outside 0 .. Count - 1.
  std::unique_ptr<TMDCon> Items(int Index) const;
  // A new case-sensitive list of the group names in the order they first occur.
  std::unique_ptr<TStringList> SectionNames() const;

  std::string FileName;
  std::string UserGroupName;
  std::string UserType;

  // Counts read from the file are capped at these before they drive a loop.
  static constexpr int32_t MaxTypes = 100;
  static constexpr int32_t MaxConstantsPerType = 1000;

private:
  void Load();
  void AddConstant(const std::string& Group, const std::string& Symbol, const std::string& Unit,
                   const std::string& Value, const std::string& Quantity, int32_t LacQuantity);

  std::vector<std::unique_ptr<TMDCon>> items_;
  std::unordered_map<std::string, size_t> bySymbol_;
  TStringList GroupNames;
};
