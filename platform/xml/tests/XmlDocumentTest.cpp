#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ce/DevicePaths.h"
#include "platform/xml/XmlDocument.h"

#include "testing/DeviceRootTest.h"
#include "testing/EndlessFiles.h"

using namespace platform;

namespace {

constexpr const char* Entries = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<LIST xmlns:x="urn:example">
  <ENTRY uid="a"><VALUE>
      one
  </VALUE><value>lower</value></ENTRY>
  <ENTRY uid="b&quot;x'y"><VALUE>two <B>bold</B><![CDATA[ <raw> ]]>end</VALUE></ENTRY>
  <ENTRY uid="a"><VALUE>second a</VALUE></ENTRY>
  <OTHER uid="a"/>
</LIST>
)";

std::vector<std::string> Texts(const std::optional<std::vector<XmlNode>>& nodes) {
  std::vector<std::string> out;
  if (nodes) {
    for (const XmlNode& n : *nodes) out.push_back(n.Child("VALUE").Text());
  }
  return out;
}

}  // namespace

TEST(XmlDocument, SelectsNodesInDocumentOrderAndReadsTrimmedText) {
  XmlDocument doc;
  ASSERT_EQ(doc.LoadText(Entries), XmlLoadStatus::Ok) << doc.ParseErrorText();
  EXPECT_EQ(Texts(doc.SelectNodes("/LIST/ENTRY[@uid=\"a\"]")), (std::vector<std::string>{"one", "second a"}));

  const XmlNode first = doc.SelectSingleNode("/LIST/ENTRY");
  ASSERT_TRUE(first);
  EXPECT_EQ(first.Name(), "ENTRY");
  EXPECT_EQ(first.Attribute("uid"), "a");
  EXPECT_EQ(first.Attribute("missing"), "");
  EXPECT_EQ(first.Child("value").Text(), "lower") << "names are exact";
  EXPECT_FALSE(first.Child("Value"));
  // Text of the whole subtree, CDATA included, trimmed at both ends only.
  EXPECT_EQ(doc.SelectSingleNode("/LIST/ENTRY[2]/VALUE").Text(), "two bold <raw> end");
  EXPECT_EQ(first.SelectSingleNode("VALUE").Text(), "one") << "relative to a node";

  EXPECT_FALSE(doc.SelectSingleNode("/LIST/NOTHING"));
  ASSERT_TRUE(doc.SelectNodes("/LIST/NOTHING"));
  EXPECT_TRUE(doc.SelectNodes("/LIST/NOTHING")->empty());
  EXPECT_EQ(doc.SelectNodes("/LIST/ENTRY/@uid")->size(), 0u) << "attributes are not nodes here";

  // The null node answers with nothing.
  const XmlNode none;
  EXPECT_EQ(none.Text(), "");
  EXPECT_FALSE(none.Child("VALUE"));
  EXPECT_FALSE(none.SelectNodes("VALUE"));
}

TEST(XmlDocument, ValuesInQueriesAreVariablesAndCannotChangeTheQuery) {
  XmlDocument doc;
  ASSERT_EQ(doc.LoadText(Entries), XmlLoadStatus::Ok);
  const std::string query = "/LIST/ENTRY[@uid=$id]";
  EXPECT_EQ(Texts(doc.SelectNodes(query, {{"id", "b\"x'y"}})), (std::vector<std::string>{"two bold <raw> end"}));
  EXPECT_EQ(Texts(doc.SelectNodes(query, {{"id", "a"}})).size(), 2u);
  for (const char* hostile : {"\" or \"1\"=\"1", "a\"] | /LIST/ENTRY[@uid=\"a", "') or ('1'='1"}) {
    ASSERT_TRUE(doc.SelectNodes(query, {{"id", hostile}})) << hostile;
    EXPECT_TRUE(doc.SelectNodes(query, {{"id", hostile}})->empty()) << hostile;
  }
  XPathVariables variables;
  variables.Set("id", "zzz");
  variables.Set("id", "a");
  EXPECT_EQ(Texts(doc.SelectNodes(query, variables)).size(), 2u) << "the later value counts";
}

TEST(XmlDocument, QueriesThatAreNotValidSelectNothing) {
  XmlDocument doc;
  ASSERT_EQ(doc.LoadText(Entries), XmlLoadStatus::Ok);
  for (const char* query : {"/LIST/ENTRY[@uid=\"a]", "count(/LIST/ENTRY)", "/LIST/ENTRY[@uid=$missing]", "", "///"}) {
    EXPECT_FALSE(doc.SelectNodes(query)) << query;
    EXPECT_FALSE(doc.SelectSingleNode(query)) << query;
  }
  EXPECT_FALSE(doc.SelectNodes("/LIST/ENTRY[@uid=$id]", {{"id", std::string("a\0b", 3)}})) << "a 0 in a value";
}

TEST(XmlDocument, NoDtdIsProcessedAndNoEntityIsFetched) {
  const std::filesystem::path secret = std::filesystem::temp_directory_path() / "xml-entity-secret.txt";
  std::ofstream(secret) << "SECRET";
  const std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE R [\n<!ENTITY ext SYSTEM \"file://" + secret.string() +
                           "\">\n<!ENTITY in \"expanded\">\n]>\n<R><V>&ext;|&in;|&amp;&#x41;</V></R>";
  XmlDocument doc;
  ASSERT_EQ(doc.LoadText(text), XmlLoadStatus::Ok) << doc.ParseErrorText();
  const std::string value = doc.SelectSingleNode("/R/V").Text();
  EXPECT_EQ(value.find("SECRET"), std::string::npos);
  EXPECT_EQ(value.find("expanded"), std::string::npos);
  EXPECT_NE(value.find("&A"), std::string::npos) << "predefined and character references still work: " << value;
  std::filesystem::remove(secret);
}

TEST(XmlDocument, ReferencesAndCharactersMustBeWellFormed) {
  // The parser took an undeclared entity as literal text and "&#0;" as the end of the text.
  XmlDocument doc;
  for (const std::string& bad : std::vector<std::string>{"<R><U>&deg;C</U></R>", "<R u=\"&deg;\"/>", "<R>&#0;</R>", "<R>a&#x0;b</R>",
                                "<R>&#xD800;</R>", "<R>&#xFFFE;</R>", "<R>&#x110000;</R>", "<R>&#99999999999;</R>",
                                "<R>&#;</R>", "<R>&#x;</R>", "<R>&#12a;</R>", "<R>fish & chips</R>", "<R>&amp</R>",
                                "<R>&1;</R>", "<R a=\"&#1;\"/>", "<R>\x01</R>", "<R><![CDATA[\x02]]></R>",
                                std::string("<R>a\0b</R>", 10)}) {
    EXPECT_EQ(doc.LoadText(bad), XmlLoadStatus::ParseError) << bad;
    EXPECT_FALSE(doc.ParseErrorText().empty()) << bad;
    EXPECT_FALSE(doc.SelectSingleNode("//*")) << bad;
  }
  ASSERT_EQ(doc.LoadText("<R a=\"&quot;&#9;&apos;\">&lt;&gt;&amp;&#65;&#x42;&#xE9;&#x1F600;\t<![CDATA[&deg;]]></R>"),
            XmlLoadStatus::Ok)
      << doc.ParseErrorText();
  EXPECT_EQ(doc.Root().Child("R").Text(), "<>&AB\xC3\xA9\xF0\x9F\x98\x80\t&deg;");
  EXPECT_EQ(doc.Root().Child("R").Attribute("a"), "\"\t'") << "a character reference is not normalised";
}

TEST(XmlDocument, AFailedParseLeavesAnEmptyDocument) {
  XmlDocument doc;
  ASSERT_EQ(doc.LoadText(Entries), XmlLoadStatus::Ok);
  // Each of these is not well-formed, though some parsers take the last two.
  for (const char* bad :
       {"<LIST><ENTRY></LIST>", "", "not xml", "<A></A><B/>", "<A><B/><B uid=\"1\" n=\"\" uid=\"2\"/></A>"}) {
    EXPECT_EQ(doc.LoadText(bad), XmlLoadStatus::ParseError) << bad;
    EXPECT_FALSE(doc.ParseErrorText().empty());
    EXPECT_FALSE(doc.SelectSingleNode("/LIST")) << "the earlier document is gone";
    EXPECT_FALSE(doc.SelectSingleNode("//*")) << "nothing of the partial parse is kept";
  }
  // Deep nesting is no danger to the text walk.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  deep += "x";
  for (int i = 0; i < 100000; ++i) deep += "</a>";
  ASSERT_EQ(doc.LoadText(deep), XmlLoadStatus::Ok);
  EXPECT_EQ(doc.Root().Child("a").Text(), "x");
}

using XmlFileTest = harness::DeviceRootTest;

TEST_F(XmlFileTest, LoadsDeviceFilesAndRefusesWhatItCannotOrShouldNotRead) {
  std::filesystem::create_directories(root_ / "AppFlash" / "Folder");
  std::ofstream(root_ / "AppFlash" / "Sensor.XML") << Entries;
  XmlDocument doc;
  ASSERT_EQ(doc.LoadFile("\\appflash\\sensor.xml"), XmlLoadStatus::Ok) << "device paths without case";
  EXPECT_TRUE(doc.SelectSingleNode("/LIST/ENTRY"));

  EXPECT_EQ(doc.LoadFile("\\AppFlash\\missing.xml"), XmlLoadStatus::CannotOpen);
  EXPECT_FALSE(doc.SelectSingleNode("/LIST")) << "a failed load drops the earlier document";
  EXPECT_EQ(doc.LoadFile("\\AppFlash\\Folder"), XmlLoadStatus::CannotOpen);
  EXPECT_EQ(doc.LoadFile("\\..\\..\\etc\\passwd"), XmlLoadStatus::CannotOpen);

  {
    std::ofstream big(root_ / "AppFlash" / "big.xml", std::ios::binary);
    big << "<A>";
    big.seekp(MaxXmlFileBytes);
    big << "</A>";
  }
  EXPECT_EQ(doc.LoadFile("\\AppFlash\\big.xml"), XmlLoadStatus::TooLarge);
  std::filesystem::resize_file(root_ / "AppFlash" / "big.xml", MaxXmlFileBytes);
  EXPECT_NE(doc.LoadFile("\\AppFlash\\big.xml"), XmlLoadStatus::TooLarge) << "the limit itself is allowed";
}

TEST_F(XmlFileTest, APipeOrADeviceNodeIsNoFileToLoad) {
  // The open waited for ever on a pipe, and the zero device read on past the size cap.
  std::filesystem::create_directories(root_ / "AppFlash");
  const auto made = MakeEndlessFiles(root_ / "AppFlash" / "pipe.xml", root_ / "AppFlash" / "zero.xml");
  ASSERT_FALSE(made.empty());
  XmlDocument doc;
  EXPECT_EQ(doc.LoadFile("\\AppFlash\\pipe.xml"), XmlLoadStatus::CannotOpen);
  if (made.size() == 2) {
    EXPECT_EQ(doc.LoadFile("\\AppFlash\\zero.xml"), XmlLoadStatus::CannotOpen);
  }
}
