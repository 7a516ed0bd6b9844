#pragma once
// The bytes of the binary container of activity, result, project and translation files: the
// file header, section records, item records and value types, and the checks that keep a
// reader inside a damaged file.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

static_assert(std::endian::native == std::endian::little, "the records are read and written as they lie in memory");

#pragma pack(push, 1)
struct TBinaryFileHeader {
  char Magic[4];         // "QXA "
  uint32_t FirstRecord;  // where the section records start
  uint32_t Version;
  uint32_t SubVersion;
};

struct TSectionRecordHeader {
  int64_t Length;  // the whole record
  uint32_t HeaderSize;
  uint8_t HasIndex;
  uint8_t NameLength;
};

struct TItemRecordHeader {
  uint32_t Length;  // the whole record
  uint32_t HeaderSize;
  uint8_t NameLength;
  uint8_t HasIndex;
  uint8_t ValueType;
};
#pragma pack(pop)

static_assert(sizeof(TBinaryFileHeader) == 16);
static_assert(offsetof(TBinaryFileHeader, FirstRecord) == 4 && offsetof(TBinaryFileHeader, Version) == 8 &&
              offsetof(TBinaryFileHeader, SubVersion) == 12);
static_assert(sizeof(TSectionRecordHeader) == 14);
static_assert(offsetof(TSectionRecordHeader, HeaderSize) == 8 && offsetof(TSectionRecordHeader, HasIndex) == 12 &&
              offsetof(TSectionRecordHeader, NameLength) == 13);
static_assert(sizeof(TItemRecordHeader) == 11);
static_assert(offsetof(TItemRecordHeader, HeaderSize) == 4 && offsetof(TItemRecordHeader, NameLength) == 8 &&
              offsetof(TItemRecordHeader, HasIndex) == 9 && offsetof(TItemRecordHeader, ValueType) == 10);

inline constexpr char BinaryFileMagic[4] = {'Q', 'X', 'A', ' '};
inline constexpr uint32_t BinaryFileVersion = 1;
inline constexpr uint32_t BinaryFileSubVersion = 2;
inline constexpr uint32_t SectionHeaderSize = sizeof(TSectionRecordHeader);
inline constexpr uint32_t ItemHeaderSize = sizeof(TItemRecordHeader);
// The name of every embedded-data section; its index is the embed number.
inline constexpr std::string_view EmbeddedSectionName = "\x01";

enum : uint8_t {
  vtByte = 0,        // 1 byte; booleans as 0 or 1
  vtWord = 1,        // unsigned 16-bit
  vtInteger = 2,     // 32-bit, signed or unsigned
  vtExtended = 3,    // 10-byte extended real
  vtString = 4,      // 8-bit text of any length
  vtZippedText = 5   // a zip archive with the entry "TheString"
};

// 1, 2, 4 and 10 bytes for the fixed types; 0 for the others.
uint32_t FixedValueSize(uint8_t ValueType);

// Where the parts of one record lie, as offsets into the data that hold it.
struct TRecordLayout {
  uint64_t NameOffset = 0;
  uint8_t NameLength = 0;
  bool HasIndex = false;
  uint64_t IndexOffset = 0;
  uint64_t BodyOffset = 0;  // an item's value
  uint64_t BodyLength = 0;
  uint64_t End = 0;         // where the next record starts
};

// The layout of a record whose header starts at offset `at` of data `size` bytes long. False
// for a damaged record: a header size below the known one, an index flag other than 0 and 1, a
// length smaller than header, name and index, or a record that reaches past `size`.
bool SectionLayout(const TSectionRecordHeader& Header, uint64_t at, uint64_t size, TRecordLayout& Layout);
bool ItemLayout(const TItemRecordHeader& Header, uint64_t at, uint64_t size, TRecordLayout& Layout);

// True for the extensions ".qxa", ".qxr", ".qxs", ".qxatranslation" and ".qxrtranslation",
// in any ASCII case.
bool IsBinaryConfigFileName(std::string_view FileName);
