#include "platform/xml/XmlDocument.h"

#include <new>
#include <set>
#include <pugixml.hpp>

#include "platform/ce/FileSystem.h"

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
  const pugi::xml_parse_result result =
      impl_->document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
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
