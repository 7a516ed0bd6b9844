#include "foundation/settings/ConfigFileBase.h"

void tConfigFileBase::AssignValue(std::string& Target, const std::string& Value) { Target = Value; }
