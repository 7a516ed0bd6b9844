#pragma once
// The live cross: a small cross at the current reading of the diagram's x and first y source
// while the diagram is idle; whether those sources can be read now, and where the cross stands.
#include <cstdint>
#include <optional>

#include "diagram/axes/model/DiagramMapping.h"
#include "diagram/zoom/model/ViewRanges.h"

// What the reading depends on, as it stands at the tick.
struct TLiveReadState {
  bool RunActive = false;     // a measurement runs
  bool BoxConnected = false;  // the activity's interface is connected
  bool HasBox = false;        // the activity has an interface description
  bool BoxCanStandBy = false; // ... that can be read while no measurement runs
};

// A source of kind Kind (0 sensor at a box position, 1 named channel) and number Number can be
// read now; PositionCanStandBy: the box's answer for that position.
bool LiveSourceReadable(uint8_t Kind, int32_t Number, const TLiveReadState& S, bool PositionCanStandBy);
// The cross is drawn at all: no box, a box that can stand by or is connected, or a run.
bool LiveCrossAllowed(const TLiveReadState& S);

// The cross's centre pixel and half size in pixels.
struct TLiveCrossPlace {
  int32_t X = 0, Y = 0, Half = 0;
  bool operator==(const TLiveCrossPlace&) const = default;
};

// Where the cross for the reading (X, Y) stands: clamped into the view (a right-axis Y into the
// right axis's range, then in left-axis units), its half size max(width, height) div 50 of the
// client. None when either value is not a number.
std::optional<TLiveCrossPlace> LiveCrossPlace(const TViewRanges& View, const TDiagramMapping& Mapping, double X,
                                              double Y, bool OnRight, int32_t ClientWidth, int32_t ClientHeight);

// The rectangle the cross covers, right and bottom exclusive, with one pixel to spare.
struct TLiveCrossRect {
  int32_t Left, Top, Right, Bottom;
};
TLiveCrossRect LiveCrossRect(const TLiveCrossPlace& P);
