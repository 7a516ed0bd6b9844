#pragma once
// The source list's view of the running program: the open activity's box window, the main
// window's channels, and the display names of sources with their way back from a name.
#include <memory>
#include <string>

#include "panes/definition/model/SourceList.h"

class TChanDescription;

class TProgramSourceEnvironment : public TSourceEnvironment {
public:
  std::string SourceText(const TChanDescription* Source, bool BrokenLink) const override;
  int32_t PositionCount() const override;
  bool IsConnected(int32_t Position) const override;
  std::string ChannelName(int32_t Position) const override;
  std::string PositionName(int32_t Position) const override;
  int32_t ChannelIndexByName(const std::string& Name) const override;
  bool HasChannelObject(int32_t Number) const override;
  TChannelInfo ChannelInfoOf(uint16_t Number, uint8_t Kind) const override;
  // The main window's; without one, what the open activity and run expect.
  int32_t ExpectedPointCount() const override;

  // The source a display name stands for; nil when it names none.
  std::unique_ptr<TChanDescription> SourceOfText(const std::string& Name) const;
};
