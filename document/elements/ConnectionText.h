#pragma once
// The one-line text form of a data source, as activity and result files store it: a sensor
// position as its number, a named channel as its name, the other kinds as a prefix or a fixed
// text. Texts holding a comma or a double quote are written quoted.
#include <memory>
#include <string>

#include "data/measurement/ChanDescription.h"

// A new description owned by the caller; nil for the empty text. The text "%" is read as a value
// list after a warning.
std::unique_ptr<TChanDescription> TextToChanDescription(const std::string& AText);
// The same for a text stored under a key of its own (not a field of a column line): a quoted text
// is unquoted first, since only the writer's quoting makes a text begin with a double quote.
std::unique_ptr<TChanDescription> KeyTextToChanDescription(const std::string& AText);
// The connection text; empty for nil and for the kinds without a text form (4 and 8).
std::string ChanDescriptionToText(const TChanDescription* ADescription);
