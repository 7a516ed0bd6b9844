#pragma once
// Forms designed in one language and translated from the language file right after their
// construction. A form's texts are looked up in the sections of its class chain (each class's
// name without its first letter, its "_CE" variant first) down to TLangForm, then in
// "$common_CE" and "$common"; the key of a component's text is its name, with suffixes for
// hints ("$Hint"), list items ("$Items" k), memo lines ("$Lines" k), and a file dialog's
// title ("$Title") and filter ("$Filter"). A form's own caption has the key "$".
#include <string>
#include <vector>

#include "platform/lcl/Forms.h"

using TSectionList = std::vector<std::string>;

// Appends the sections of the component's class chain, stopping (without adding) at the class
// named stopName, "TForm" or "TFrame"; then "$common_CE" when the language file has it, and
// "$common".
void BuildSectionList(TSectionList& List, const TComponent& Component, const std::string& StopName);

// The first non-empty text of the key in the sections, in list order; empty when none. Clears
// the language file's found flag first; afterwards TextWasFound tells whether the key exists in
// the section where the search ended (the one that gave the text, or the last one).
std::string LookupText(const TSectionList& Sections, const std::string& Key);

// A form or frame from its own class chain.
void TranslateForm(TComponent* Component);
// The full translation, with BaseSections (when given) searched first.
void TranslateComponent(TComponent* Component, const TSectionList* BaseSections);

// The base of every form of the program: translated once, right after it has been constructed.
class TLangForm : public TForm {
public:
  explicit TLangForm(TComponent* AOwner);
  void AfterConstruction() override;
};
