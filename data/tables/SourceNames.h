#pragma once
// Names made from data sources: the display name of a source, which the panes know, and the
// default name of a table made for a source ("<display name> <PrefixDefault text>"), which an
// element loses again when it is detached from its source.
#include <string>

class TChanDescription;

// The display name of a data source; "????" for nil. CheckLinks: a link to a missing column is
// named as a broken one. The panes provide the naming (TShellServices::ChanDescriptionName);
// until then every source is "????".
std::string ChanDescriptionName(const TChanDescription* Source, bool CheckLinks);

// The source's display name without a leading "VariableColumn" text, a blank and the
// "PrefixDefault" text.
std::string DefaultNameOfSource(const TChanDescription* Source);
// Name without trailing blanks, without a trailing "PrefixDefault" text and the blanks before it.
std::string StripDefaultSuffix(const std::string& Name);
