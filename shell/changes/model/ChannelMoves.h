#pragma once
// The measured channels of the runs following their sensors to other positions. Inside a batch
// of moves a channel standing at a move's target that has not moved yet is set aside, not freed:
// its own move takes it from there. What is still aside when the batch ends is freed.
#include <cstdint>
#include <memory>
#include <vector>

class TChannelColl;
class tMeasureColl;

class TMeasuredChannelMoves {
public:
  TMeasuredChannelMoves();
  ~TMeasuredChannelMoves();
  TMeasuredChannelMoves(const TMeasuredChannelMoves&) = delete;
  TMeasuredChannelMoves& operator=(const TMeasuredChannelMoves&) = delete;

  void BeginBatch();
  // Frees what is still aside; outside a batch a move frees the channel at its target at once.
  void EndBatch();
  bool InBatch() const { return batch_; }
  // The channel of the sensor at From becomes the one at To, Run re-sorted and its channel map
  // renewed. Answers whether a channel moved.
  bool Move(tMeasureColl& Run, uint16_t From, uint16_t To);
  // Forgets Run, which is about to go: its channels set aside are freed.
  void Forget(const tMeasureColl* Run);

private:
  struct TAside {
    const tMeasureColl* Run;
    uint16_t Position;
    std::unique_ptr<TChannelColl> Channel;
  };
  struct TArrived {
    const tMeasureColl* Run;
    uint16_t Position;
  };
  bool Arrived(const tMeasureColl& Run, uint16_t Position) const;

  bool batch_ = false;
  std::vector<TAside> aside_;
  std::vector<TArrived> arrived_;
};
