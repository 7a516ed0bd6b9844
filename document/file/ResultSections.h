#pragma once
// The measured data of one run in an activity or result file: the typed section "Results" that
// lists the channels by their connection texts, the raw section "BinaryResults" with the rows of
// cells, the values of the tables' value-list columns and the tables' background series, and the
// raw section "BinaryTimeInterval" with the time-interval channel. A cell is a status byte and
// the value as a 10-byte extended real.
#include <cstdint>
#include <memory>

#include "document/file/ActivityReadState.h"

class TMemoryStream;
class TStream;
class tBinaryConfigFile;
class tMeasureColl;
class TTabDiagColl;

inline constexpr int64_t ResultCellSize = 11;
// At most this many channel keys are read from "Results".
inline constexpr int32_t MaxResultChannelKeys = 4096;

// Raise EStreamError when the stream takes fewer bytes.
void WriteResultCell(TStream& Stream, uint8_t Status, double Value);
void WriteResultInt(TStream& Stream, int32_t Value);
// Raise EStreamError when the stream ends first; a value that no double holds raises too.
void ReadResultCell(TStream& Stream, uint8_t& Status, double& Value);
int32_t ReadResultInt(TStream& Stream);

// Writes the three sections of Measurement, the value lists and background series of every table
// of Tables (nil: none) in collection order. False when a raw section could not be begun; the
// rest is written all the same.
bool WriteResults(tBinaryConfigFile& File, tMeasureColl& Measurement, TTabDiagColl* Tables);

// The bodies of the raw sections "BinaryResults" (header, rows, value lists, background series)
// and "BinaryTimeInterval".
void WriteBinaryResults(TStream& Stream, tMeasureColl& Measurement, TTabDiagColl* Tables);
void WriteBinaryTimeInterval(TStream& Stream, tMeasureColl& Measurement);
// Read into Measurement, whose channels are those "Results" listed (Older: the time interval is
// one of the row channels; HasInterval: it has a section of its own). False after the box of a
// check that failed; Rows receives the row count of the header once it is accepted.
bool ReadBinaryResults(TActivityReadState& State, tMeasureColl& Measurement, TMemoryStream& Body, bool Older,
                       bool HasInterval, int32_t& Rows);
bool ReadBinaryTimeInterval(tMeasureColl& Measurement, TMemoryStream& Body, int32_t Rows);

// Replaces Measurement by the run the file holds and binds State's tables to it; the value lists
// go to the columns that State's table list recorded for them, block by block as they were
// written. A check that fails shows its box and ends the reading; the run keeps what was read.
void ReadResults(TActivityReadState& State, std::unique_ptr<tMeasureColl>& Measurement);
