#include "platform/xml/XmlDocument.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <set>
#include <string_view>
#include <pugixml.hpp>

#include "platform/ce/FileSystem.h"
#include "platform/ce/HexDigit.h"
#include "platform/ce/Utf8.h"

namespace platform {

namespace {

pugi::xml_node Node(void* node) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(node)); }

bool IsText(const pugi::xml_node& n) { return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata; }

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trimmed(std::string text) {
  std::size_t end = text.size();
  while (end > 0 && IsXmlSpace(text[end - 1])) --end;
  std::size_t begin = 0;
  while (begin < end && IsXmlSpace(text[begin])) ++begin;
  return text.substr(begin, end - begin);
}

// Visits every node below `top` in document order until `visit` answers false. Without
// recursion: a deeply nested document cannot exhaust the stack.
template <typename Visit>
void ForEachBelow(const pugi::xml_node& top, Visit visit) {
  pugi::xml_node cur = top.first_child();
  while (cur) {
    if (!visit(cur)) return;
    if (cur.first_child()) {
      cur = cur.first_child();
      continue;
    }
    while (cur != top && !cur.next_sibling()) cur = cur.parent();
    if (cur == top) break;
    cur = cur.next_sibling();
  }
}

std::string SubtreeText(const pugi::xml_node& top) {
  if (IsText(top)) return top.value();
  std::string out;
  ForEachBelow(top, [&](const pugi::xml_node& node) {
    if (IsText(node)) out += node.value();
    return true;
  });
  return out;
}

// The name of an attribute that some element carries twice; empty when there is none.
std::string RepeatedAttribute(const pugi::xml_node& top) {
  std::set<std::string_view> names;
  std::string repeated;
  ForEachBelow(top, [&](const pugi::xml_node& node) {
    names.clear();
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
      if (!names.insert(a.name()).second) {
        repeated = a.name();
        return false;
      }
    }
    return true;
  });
  return repeated;
}

bool IsXmlChar(std::uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// A control character that no XML text may hold, written as it is.
bool IsForbiddenByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 0x20 && b != '\t' && b != '\n' && b != '\r';
}

bool IsNameByte(char c, bool first) {
  const auto b = static_cast<unsigned char>(c);
  if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '_' || b == ':' || b >= 0x80) return true;
  return !first && ((b >= '0' && b <= '9') || b == '.' || b == '-');
}

// The names of the general entities the document type declares (they are not expanded: no DTD
// is processed, so their references stay as written).
std::set<std::string, std::less<>> DeclaredEntities(const pugi::xml_document& document) {
  std::set<std::string, std::less<>> names;
  for (pugi::xml_node n = document.first_child(); n; n = n.next_sibling()) {
    if (n.type() != pugi::node_doctype) continue;
    const std::string_view text = n.value();
    for (std::size_t at = text.find("<!ENTITY"); at != std::string_view::npos; at = text.find("<!ENTITY", at + 1)) {
      std::size_t i = at + 8;
      while (i < text.size() && IsXmlSpace(text[i])) ++i;
      if (i == at + 8 || i >= text.size() || text[i] == '%') continue;
      std::size_t end = i;
      while (end < text.size() && IsNameByte(text[end], end == i)) ++end;
      if (end > i) names.emplace(text.substr(i, end - i));
    }
  }
  return names;
}

// The value with its references expanded: the five predefined entities and character references
// to XML characters; references to declared entities stay as written. Anything else is not well
// formed: `wrong` then says what, and the answer is empty.
std::string Expanded(std::string_view raw, const std::set<std::string, std::less<>>& declared, std::string& wrong) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (IsForbiddenByte(c)) {
      wrong = "a control character";
      return {};
    }
    if (c != '&') {
      out += c;
      continue;
    }
    const std::size_t end = raw.find(';', i + 1);
    const std::string_view ref = end == std::string_view::npos ? std::string_view() : raw.substr(i + 1, end - i - 1);
    if (!ref.empty() && ref[0] == '#') {
      const bool hex = ref.size() > 1 && ref[1] == 'x';
      std::string_view digits = ref.substr(hex ? 2 : 1);
      std::uint32_t code = 0;
      bool valid = !digits.empty() && digits.size() <= 8;
      const int base = hex ? 16 : 10;
      for (char d : digits) {
        const int v = HexDigitValue(d);
        if (v < 0 || v >= base) {
          valid = false;
        } else {
          code = code * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(v);
        }
      }
      if (!valid || !IsXmlChar(code)) {
        wrong = "the character reference \"&" + std::string(ref) + ";\" names no XML character";
        return {};
      }
      AppendUtf8(out, code);
      i = end;
      continue;
    }
    bool name = !ref.empty();
    for (std::size_t k = 0; k < ref.size() && name; ++k) name = IsNameByte(ref[k], k == 0);
    if (!name) {
      wrong = "a \"&\" that starts no reference";
      return {};
    }
    if (ref == "amp") out += '&';
    else if (ref == "lt") out += '<';
    else if (ref == "gt") out += '>';
    else if (ref == "quot") out += '"';
    else if (ref == "apos") out += '\'';
    else if (declared.count(ref)) out.append(raw.substr(i, end - i + 1));
    else {
      wrong = "the entity \"&" + std::string(ref) + ";\" is not declared";
      return {};
    }
    i = end;
  }
  return out;
}

// Expands the references of every text and attribute value; empty when the document is well
// formed in them, else what is wrong.
std::string ExpandReferences(pugi::xml_document& document) {
  const auto declared = DeclaredEntities(document);
  std::string wrong;
  auto expand = [&](auto&& item) {
    const std::string_view raw = item.value();
    if (raw.find('&') == std::string_view::npos &&
        std::find_if(raw.begin(), raw.end(), IsForbiddenByte) == raw.end())
      return true;
    const std::string value = Expanded(raw, declared, wrong);
    if (!wrong.empty()) return false;
    if (!item.set_value(value.c_str())) throw std::bad_alloc();
    return true;
  };
  ForEachBelow(document, [&](pugi::xml_node node) {
    if (node.type() == pugi::node_pcdata) return expand(node);
    if (node.type() == pugi::node_cdata) {
      const std::string_view raw = node.value();
      if (std::find_if(raw.begin(), raw.end(), IsForbiddenByte) == raw.end()) return true;
      wrong = "a control character";
      return false;
    }
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
      if (!expand(a)) return false;
    return true;
  });
  return wrong;
}

// Whether the text, in the encoding the parser found, holds a 0 character: the parser's strings
// end there, so what follows it would silently be lost.
bool HoldsZeroCharacter(std::string_view text, pugi::xml_encoding encoding) {
  std::size_t unit = 1;
  if (encoding == pugi::encoding_utf16_le || encoding == pugi::encoding_utf16_be) unit = 2;
  if (encoding == pugi::encoding_utf32_le || encoding == pugi::encoding_utf32_be) unit = 4;
  for (std::size_t at = 0; at + unit <= text.size(); at += unit) {
    bool zero = true;
    for (std::size_t k = 0; k < unit && zero; ++k) zero = text[at + k] == '\0';
    if (zero) return true;
  }
  return false;
}

// The nodes a query selects from `context`; nullopt when the query does not compile, needs a
// variable it is not given, or does not give nodes.
std::optional<pugi::xpath_node_set> Select(const pugi::xml_node& context, std::string_view query,
                                           const XPathVariables& variables) {
  try {
    pugi::xpath_variable_set set;
    for (const auto& [name, value] : variables.Values()) {
      // No text in a document holds a 0 character; the parser's strings cannot carry one.
      if (value.find('\0') != std::string::npos) return std::nullopt;
      pugi::xpath_variable* variable = set.add(name.c_str(), pugi::xpath_type_string);
      if (!variable || !variable->set(value.c_str())) return std::nullopt;
    }
    const std::string text(query);
    pugi::xpath_query compiled(text.c_str(), &set);
    if (compiled.return_type() != pugi::xpath_type_node_set) return std::nullopt;
    return compiled.evaluate_node_set(context);
  } catch (const pugi::xpath_exception&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace

struct XmlDocument::Impl {
  pugi::xml_document document;
};

void XPathVariables::Set(std::string name, std::string value) {
  for (auto& entry : values_) {
    if (entry.first == name) {
      entry.second = std::move(value);
      return;
    }
  }
  values_.emplace_back(std::move(name), std::move(value));
}

std::string XmlNode::Name() const { return node_ ? Node(node_).name() : std::string(); }

std::string XmlNode::Text() const { return node_ ? Trimmed(SubtreeText(Node(node_))) : std::string(); }

XmlNode XmlNode::Child(std::string_view name) const {
  if (!node_) return {};
  for (pugi::xml_node c = Node(node_).first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element && name == c.name()) return XmlNode(c.internal_object());
  }
  return {};
}

std::string XmlNode::Attribute(std::string_view name) const {
  if (!node_) return {};
  for (pugi::xml_attribute a = Node(node_).first_attribute(); a; a = a.next_attribute()) {
    if (name == a.name()) return a.value();
  }
  return {};
}

XmlNode XmlNode::SelectSingleNode(std::string_view query, const XPathVariables& variables) const {
  auto nodes = SelectNodes(query, variables);
  if (!nodes || nodes->empty()) return {};
  return nodes->front();
}

std::optional<std::vector<XmlNode>> XmlNode::SelectNodes(std::string_view query,
                                                         const XPathVariables& variables) const {
  if (!node_) return std::nullopt;
  auto set = Select(Node(node_), query, variables);
  if (!set) return std::nullopt;
  set->sort();
  std::vector<XmlNode> out;
  out.reserve(set->size());
  for (const pugi::xpath_node& n : *set) {
    if (n.node()) out.push_back(XmlNode(n.node().internal_object()));
  }
  return out;
}

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>()) {}

XmlDocument::~XmlDocument() = default;

XmlLoadStatus XmlDocument::LoadFile(std::string_view devicePath) {
  impl_->document.reset();
  parseError_.clear();
  std::string bytes;
  try {
    const std::int64_t size = GetFileSize(devicePath);
    if (size < 0) return XmlLoadStatus::CannotOpen;
    if (size > MaxXmlFileBytes) return XmlLoadStatus::TooLarge;
    // It may have grown since it was measured: the reading stops one byte over the cap.
    if (!ReadWholeFile(devicePath, bytes, static_cast<std::size_t>(MaxXmlFileBytes) + 1))
      return XmlLoadStatus::CannotOpen;
  } catch (const PathError&) {
    return XmlLoadStatus::CannotOpen;
  } catch (const std::bad_alloc&) {
    return XmlLoadStatus::NoMemory;
  }
  if (static_cast<std::int64_t>(bytes.size()) > MaxXmlFileBytes) return XmlLoadStatus::TooLarge;
  return LoadText(bytes);
}

XmlLoadStatus XmlDocument::LoadText(std::string_view text) {
  impl_->document.reset();
  parseError_.clear();
  // The default set: no DOCTYPE node, no processing instructions or comments; white space
  // between elements is dropped.
  // References are expanded after the parse, strictly: the parser leaves an undeclared entity
  // as literal text and reads "&#0;" as the end of the text. The document type is kept only
  // to know which entities it declares.
  const unsigned options = (pugi::parse_default | pugi::parse_doctype) & ~pugi::parse_escapes;
  const pugi::xml_parse_result result =
      impl_->document.load_buffer(text.data(), text.size(), options, pugi::encoding_auto);
  if (!result) {
    impl_->document.reset();
    if (result.status == pugi::status_out_of_memory) return XmlLoadStatus::NoMemory;
    parseError_ = "offset " + std::to_string(result.offset) + ": " + result.description();
    return XmlLoadStatus::ParseError;
  }
  // The parser takes several top-level elements and repeated attributes; a document has one
  // root element and each attribute once per element.
  int elements = 0;
  for (pugi::xml_node n = impl_->document.first_child(); n; n = n.next_sibling()) {
    if (n.type() == pugi::node_element) ++elements;
  }
  if (elements != 1) {
    impl_->document.reset();
    parseError_ = "a document needs exactly one root element";
    return XmlLoadStatus::ParseError;
  }
  if (const std::string repeated = RepeatedAttribute(impl_->document); !repeated.empty()) {
    impl_->document.reset();
    parseError_ = "attribute \"" + repeated + "\" given twice";
    return XmlLoadStatus::ParseError;
  }
  if (HoldsZeroCharacter(text, result.encoding)) {
    impl_->document.reset();
    parseError_ = "a 0 character";
    return XmlLoadStatus::ParseError;
  }
  try {
    if (std::string wrong = ExpandReferences(impl_->document); !wrong.empty()) {
      impl_->document.reset();
      parseError_ = std::move(wrong);
      return XmlLoadStatus::ParseError;
    }
  } catch (const std::bad_alloc&) {
    impl_->document.reset();
    return XmlLoadStatus::NoMemory;
  }
  return XmlLoadStatus::Ok;
}

XmlNode XmlDocument::Root() const { return XmlNode(impl_->document.internal_object()); }

XmlNode XmlDocument::SelectSingleNode(std::string_view query, const XPathVariables& variables) const {
  return Root().SelectSingleNode(query, variables);
}

std::optional<std::vector<XmlNode>> XmlDocument::SelectNodes(std::string_view query,
                                                             const XPathVariables& variables) const {
  return Root().SelectNodes(query, variables);
}

}  // namespace platform
