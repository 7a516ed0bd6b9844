#pragma once
// The 10-byte x87 extended real of the program's files, converted to and from doubles by
// integer arithmetic; extended reals in streams and as lines of string lists.
#include <array>
#include <cstdint>
#include <span>

class TStream;
class TStringList;

using TExtendedBytes = std::array<uint8_t, 10>;

TExtendedBytes DoubleToExtendedBytes(double d);
// The first 10 bytes; fewer raise the base exception. An invalid number (integer bit clear)
// raises the base exception, one beyond the doubles EOverflow. The low 11 significand bits
// are cut, not rounded.
double ExtendedAsBytesToDouble(std::span<const uint8_t> bytes);

// A stream that ends before the tenth byte raises EStreamError.
double ReadExtended(TStream& stream);
// A stream that takes fewer than 10 bytes raises EStreamError.
void WriteExtended(TStream& stream, double d);

// "@" and the 10 bytes, with LF, VT and CR written as VT and the byte minus 10.
void AddExtendedToStrings(TStringList& list, double d);
// Line index as an extended line, or else as a number text (0.0 when it is none). An extended
// line that ends before its tenth byte raises EConvertError; one with more bytes gives 0.0.
double GetExtendedFromStrings(const TStringList& list, int index);
void AddIntegerToStrings(TStringList& list, int32_t n);
// 0 when the line is no 32-bit decimal integer.
int32_t GetIntegerFromStrings(const TStringList& list, int index);
