#pragma once
// The XML document object: load a file or a text, select single nodes and node lists by XPath,
// read a node's text. Documents are parsed without a DTD and without external entities (only
// the five predefined entities and character references are expanded; references to entities
// the document type declares stay as written). An undeclared entity, a reference to a character
// XML does not allow, a bare "&" or a control character make the document not well formed.
// Values that a query
// compares with travel as XPath variables ($name), never as text inside the query, so that a
// value holding quotes cannot change what the query selects.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// String variables of a query, by name (without the '$'). A value holding a 0 character makes
// the query not valid.
class XPathVariables {
 public:
  XPathVariables() = default;
  XPathVariables(std::initializer_list<std::pair<std::string, std::string>> values) : values_(values) {}
  void Set(std::string name, std::string value);
  const std::vector<std::pair<std::string, std::string>>& Values() const { return values_; }

 private:
  std::vector<std::pair<std::string, std::string>> values_;
};

// A node of a loaded document; it is valid while its document lives and is not loaded again.
// The null node answers every question with "nothing".
class XmlNode {
 public:
  XmlNode() = default;
  explicit operator bool() const { return node_ != nullptr; }
  std::string Name() const;
  // The text of the node and everything below it, without white space at both ends.
  std::string Text() const;
  // The first child element of that name (exact, case-sensitive).
  XmlNode Child(std::string_view name) const;
  // Empty when the attribute is missing.
  std::string Attribute(std::string_view name) const;

  // Queries relative to this node, as XmlDocument's.
  XmlNode SelectSingleNode(std::string_view query, const XPathVariables& variables = {}) const;
  std::optional<std::vector<XmlNode>> SelectNodes(std::string_view query, const XPathVariables& variables = {}) const;

 private:
  friend class XmlDocument;
  explicit XmlNode(void* node) : node_(node) {}
  void* node_ = nullptr;  // the parser's node
};

enum class XmlLoadStatus {
  Ok,
  CannotOpen,   // missing, unreadable, a folder, or a path that cannot be mapped
  TooLarge,     // above MaxXmlFileBytes
  NoMemory,
  ParseError,   // not well-formed: the document is left empty
};

// Larger files are refused before they are read.
constexpr std::int64_t MaxXmlFileBytes = 4 << 20;

class XmlDocument {
 public:
  XmlDocument();
  ~XmlDocument();
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // A device path. Any earlier content is dropped first.
  XmlLoadStatus LoadFile(std::string_view devicePath);
  XmlLoadStatus LoadText(std::string_view text);
  // Where the last load failed to parse (byte offset) and why; empty after a good load.
  const std::string& ParseErrorText() const { return parseError_; }

  // The document node itself: absolute paths select from the top.
  XmlNode Root() const;
  // The first node in document order; the null node when the query is not valid or selects
  // nothing (or selects no node, such as a number).
  XmlNode SelectSingleNode(std::string_view query, const XPathVariables& variables = {}) const;
  // Every node selected, in document order (attributes left out); nullopt when the query is
  // not valid.
  std::optional<std::vector<XmlNode>> SelectNodes(std::string_view query, const XPathVariables& variables = {}) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string parseError_;
};

}  // namespace platform
