#include "shell/changes/model/ChannelMoves.h"

#include <algorithm>
#include <utility>

#include "data/measurement/ChanDescription.h"
#include "data/measurement/MeasureColl.h"
#include "data/measurement/ValueColl.h"

namespace {

std::unique_ptr<TChannelColl> TakeSensorChannel(tMeasureColl& Run, uint16_t Position) {
  TChanDescription key(ChanKind::Sensor, Position, "", nullptr);
  int32_t index = 0;
  if (!Run.Search(&key, index)) return nullptr;
  std::unique_ptr<TChannelColl> channel(Run.Channel(index));
  Run.AtDelete(index);
  return channel;
}

}  // namespace

TMeasuredChannelMoves::TMeasuredChannelMoves() = default;
TMeasuredChannelMoves::~TMeasuredChannelMoves() = default;

void TMeasuredChannelMoves::BeginBatch() {
  EndBatch();
  batch_ = true;
}

void TMeasuredChannelMoves::EndBatch() {
  batch_ = false;
  aside_.clear();
  arrived_.clear();
}

void TMeasuredChannelMoves::Forget(const tMeasureColl* Run) {
  std::erase_if(aside_, [&](const TAside& a) { return a.Run == Run; });
  std::erase_if(arrived_, [&](const TArrived& a) { return a.Run == Run; });
}

bool TMeasuredChannelMoves::Arrived(const tMeasureColl& Run, uint16_t Position) const {
  return std::any_of(arrived_.begin(), arrived_.end(),
                     [&](const TArrived& a) { return a.Run == &Run && a.Position == Position; });
}

bool TMeasuredChannelMoves::Move(tMeasureColl& Run, uint16_t From, uint16_t To) {
  // The time channel stays where it is.
  if (From == To || From == 0 || To == 0) return false;
  std::unique_ptr<TChannelColl> channel;
  const auto waiting = std::find_if(aside_.begin(), aside_.end(),
                                    [&](const TAside& a) { return a.Run == &Run && a.Position == From; });
  if (waiting != aside_.end()) {
    channel = std::move(waiting->Channel);
    aside_.erase(waiting);
  } else if (!batch_ || !Arrived(Run, From)) {
    // A channel that came to From in this batch belongs to another sensor.
    channel = TakeSensorChannel(Run, From);
  }
  if (!channel) return false;
  std::unique_ptr<TChannelColl> there = TakeSensorChannel(Run, To);
  if (there && batch_ && !Arrived(Run, To)) aside_.push_back(TAside{&Run, To, std::move(there)});
  there.reset();
  channel->Description->Number = To;
  Run.Insert(channel.release());
  if (batch_) arrived_.push_back(TArrived{&Run, To});
  Run.UpdateChannelMap();
  return true;
}
