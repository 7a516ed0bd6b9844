#include "foundation/container/BinaryRecords.h"

#include <string>

#include "foundation/services/Paths.h"

uint32_t FixedValueSize(uint8_t ValueType) {
  switch (ValueType) {
    case vtByte: return 1;
    case vtWord: return 2;
    case vtInteger: return 4;
    case vtExtended: return 10;
    default: return 0;
  }
}

namespace {

// Every quantity is 64-bit and checked against what remains, so no sum can wrap.
bool Layout(uint64_t length, uint64_t headerSize, uint64_t knownSize, uint8_t hasIndex, uint8_t nameLength,
            uint64_t at, uint64_t size, TRecordLayout& out) {
  if (headerSize < knownSize || hasIndex > 1 || at > size) return false;
  const uint64_t head = headerSize + nameLength + 4u * hasIndex;
  if (head > size - at || length < head || length - head > size - at - head) return false;
  out.NameOffset = at + headerSize;
  out.NameLength = nameLength;
  out.HasIndex = hasIndex == 1;
  out.IndexOffset = out.NameOffset + nameLength;
  out.BodyOffset = at + head;
  out.BodyLength = length - head;
  out.End = out.BodyOffset + out.BodyLength;
  return true;
}

}  // namespace

bool SectionLayout(const TSectionRecordHeader& Header, uint64_t at, uint64_t size, TRecordLayout& Layout) {
  if (Header.Length < 0) return false;
  return ::Layout(static_cast<uint64_t>(Header.Length), Header.HeaderSize, SectionHeaderSize, Header.HasIndex,
                  Header.NameLength, at, size, Layout);
}

bool ItemLayout(const TItemRecordHeader& Header, uint64_t at, uint64_t size, TRecordLayout& Layout) {
  return ::Layout(Header.Length, Header.HeaderSize, ItemHeaderSize, Header.HasIndex, Header.NameLength, at, size,
                  Layout);
}

bool IsBinaryConfigFileName(std::string_view FileName) {
  std::string ext = FileExtension(FileName);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext == ".qxa" || ext == ".qxr" || ext == ".qxs" || ext == ".qxatranslation" || ext == ".qxrtranslation";
}
