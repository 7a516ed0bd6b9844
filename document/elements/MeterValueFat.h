#pragma once
// The activity's two tables of read-outs, value elements and meter elements, and their file form:
// one numbered sub-section per saved element ("ValueElement" NUL "1", ...), numbered without
// gaps, then the table's own section with the count. Elements the program connected to a
// source are never saved.
#include <cstdint>
#include <memory>
#include <string>

#include "data/tables/FAT.h"
#include "document/elements/MeterValueElement.h"
#include "platform/rtl/StringList.h"

class tBinaryConfigFile;

class TMeterValueFat : public TFatWithDefaults {
public:
  // The reading constructor of the element class.
  using TElementLoader = std::unique_ptr<TMeterValueElement> (*)(tBinaryConfigFile& AFile, const std::string& ASection);

  std::string SectionName;
  TElementLoader ElementLoader = nullptr;

  TMeterValueElement* ElementAt(int32_t Index) { return AtAs<TMeterValueElement>(Index); }
  // The names, in table order, of the unconnected elements that show ASource; nil when none.
  std::unique_ptr<TStringList> NamesUsingSource(const TChanDescription* ASource) override;
  // The sub-section of every unconnected element, then the table's section with "Number".
  void Save(tBinaryConfigFile& AFile);
  // Inserts the elements of the file's sections through ElementLoader; "Number" drives at most
  // 65,535 of them, and an element whose name is taken is dropped. A missing sub-section is not
  // read once the table holds a "???" element: it would only be that element again, refused.
  void LoadElements(tBinaryConfigFile& AFile);

protected:
  // Empty, room for 10 and growing by 10.
  TMeterValueFat();
};

// The table of the element class E, saved in sections named ASection; TTable is the table's own
// class.
template <class TTable, class E>
class TMeterValueFatOf : public TMeterValueFat {
public:
  static std::unique_ptr<TTable> Load(tBinaryConfigFile& AFile) {
    auto table = std::make_unique<TTable>();
    table->LoadElements(AFile);
    return table;
  }

protected:
  explicit TMeterValueFatOf(const char* ASection) {
    SectionName = ASection;
    ElementClass = [](const TChanDescription* Source) -> std::unique_ptr<TFatElementWithDefaults> {
      return E::CreateFor(Source);
    };
    ElementLoader = [](tBinaryConfigFile& File, const std::string& Section) -> std::unique_ptr<TMeterValueElement> {
      return E::Load(File, Section);
    };
  }
};

class TValueFat final : public TMeterValueFatOf<TValueFat, TValueElement> {
public:
  TValueFat() : TMeterValueFatOf("ValueElement") {}
};

class TMeterFat final : public TMeterValueFatOf<TMeterFat, TMeterElement> {
public:
  TMeterFat() : TMeterValueFatOf("MeterElement") {}
};
