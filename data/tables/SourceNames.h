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
// A named channel's display name (the "VariableColumn" text, a blank, the channel's name) without
// that prefix; any other name, and the prefix with only a blank behind it, unchanged.
std::string StripVariablePrefix(const std::string& Name);
// The default name of a new element: Name (StripPrefix: without the "VariableColumn" prefix), a
// blank and the "PrefixDefault" text.
std::string MakeDefaultName(const std::string& Name, bool StripPrefix);
// Name without trailing blanks, without a trailing "PrefixDefault" text and the blanks before it.
std::string StripDefaultSuffix(const std::string& Name);
