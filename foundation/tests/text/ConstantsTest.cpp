#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/settings/EncodedFile.h"
#include "testing/DeviceRootTest.h"
#include "testing/StringLines.h"
#include "foundation/text/LanguageFile.h"
#include "foundation/text/MDConstants.h"
#include "foundation/conversion/NumberText.h"
#include "platform/ce/DevicePaths.h"

namespace {

class Constants : public harness::DeviceRootTest {
protected:
  void SetUp() override {
    harness::DeviceRootTest::SetUp();
    LoadLanguage("[strings]\r\n5567=text 5567\r\n");
  }

  struct Row {
    std::string symbol, value, unit, quantity, group;
    int lac;
    bool operator==(const Row&) const = default;
  };
  static std::vector<Row> Rows(const TMDConstants& c) {
    std::vector<Row> rows;
    for (int i = 0; i < c.Count(); ++i) {
      auto k = c.Items(i);
      rows.push_back({k->Symbol, k->Value, k->Unit, k->Quantity, k->Group, k->LacQuantity});
    }
    return rows;
  }
};

TEST_F(Constants, TypesGroupsAndOverrides) {
  const std::string path = Make("constants.ini",
                                "[types]\r\nno=4\r\nusersection=mine\r\n"
                                "[mine]\r\nname=My constants\r\n"
                                "[type1]\r\nname=Physics\r\nno=3\r\nsection=p\r\n"
                                "[p1]\r\nsymbol=R\r\nvalue=8.31\r\nunit=J/(mol K)\r\nlac_quantity=5554\r\nquantity=gas\r\n"
                                "[p2]\r\nsymbol=r\r\nvalue=1\r\nunit=m\r\nquantity=radius\r\n"
                                "[p3]\r\nsymbol=g\r\nvalue=9.81\r\nunit=m/s2\r\n"
                                "[type2]\r\nname=Empty type\r\nsection=none\r\n"
                                "[type3]\r\nno=1\r\nsection=u\r\n"
                                "[u1]\r\nsymbol=x\r\nvalue=12\r\nquantity=length\r\n"
                                "[type4]\r\nname=Later\r\nno=1\r\nsection=l\r\n"
                                "[l1]\r\nsymbol=R\r\nvalue=10973731.568\r\nunit=1/m\r\nlac_quantity=5567\r\n");
  SetDecimalSeparator(',');
  TMDConstants c(path);
  EXPECT_EQ(c.UserType, "mine");
  EXPECT_EQ(c.UserGroupName, "My constants");
  // R keeps its place with the later values; "r" is another constant; a type without a name
  // goes to the user group; a type without constants adds no group.
  EXPECT_EQ(Rows(c), (std::vector<Row>{
                         {"R", "10973731,568", "1/m", "text 5567", "Later", 5567},
                         {"r", "1", "m", "radius", "Physics", -1},
                         {"g", "9,81", "m/s2", "", "Physics", -1},
                         {"x", "12", "", "length", "My constants", -1},
                     }));
  auto names = c.SectionNames();
  EXPECT_EQ(harness::LinesOf(*names), (std::vector<std::string>{"Physics", "My constants", "Later"}));
  names->Clear();
  EXPECT_EQ(c.SectionNames()->Count(), 3);

  EXPECT_EQ(c.Items(-1), nullptr);
  EXPECT_EQ(c.Items(4), nullptr);
  // A copy fetches its numbered text again.
  LoadLanguage("[strings]\r\n5567=new 5567\r\n");
  EXPECT_EQ(c.Items(0)->Quantity, "new 5567");
  EXPECT_EQ(c.Items(0)->Clone()->Quantity, "new 5567");
}

TEST_F(Constants, MissingFileAndHugeCounts) {
  TMDConstants none("\\missing.ini");
  EXPECT_EQ(none.Count(), 0);
  EXPECT_EQ(none.SectionNames()->Count(), 0);
  EXPECT_EQ(none.UserGroupName, "User Defined Constants");
  EXPECT_EQ(none.UserType, "type1");

  // Counts far beyond what the file holds are capped before they drive the loops; the
  // constants without sections all have the empty symbol and collapse into one.
  TMDConstants huge(Make("huge.ini",
                         "[types]\r\nno=2147483647\r\n[type1]\r\nname=T\r\nno=2147483647\r\nsection=s\r\n"
                         "[s1]\r\nsymbol=a\r\n"));
  EXPECT_EQ(huge.Count(), 2);
  EXPECT_EQ(huge.Items(1)->Symbol, "");
}

// The data files of the device image, as the build assembled them.
class DeviceImage : public ::testing::Test {
protected:
  void SetUp() override { platform::SetDeviceRoot(KESTO_DEVICE_DIR); }
};

TEST_F(DeviceImage, ShippedConstants) {
  TEncodedIniFile english("\\AppFlash\\KestoCE\\K6-EN.LAF", true, true);
  // Without a text source of its own the constants take the loaded language's texts.
  ASSERT_TRUE(LoadLanguageFile("\\AppFlash\\KestoCE\\K6-EN.LAF"));
  TMDConstants c("\\AppFlash\\KestoCE\\constants.ini");
  const std::vector<std::string> symbols = {
      "GC",  "P_0",   "V_m",   "R",       "k",   "N",       "sigma", "K_w",     "H",       "C",
      "epsilon_0", "f", "mu_0", "e",      "FC",  "a_0",     "R_inf", "u",       "u_mev",   "m_e",
      "m_e_mev", "m_p", "m_p_mev", "m_n", "m_n_mev", "M_EARTH", "R_EARTH", "I_EARTH", "g"};
  ASSERT_EQ(c.Count(), static_cast<int>(symbols.size()));
  for (int i = 0; i < c.Count(); ++i) {
    auto k = c.Items(i);
    EXPECT_EQ(k->Symbol, symbols[static_cast<size_t>(i)]);
    EXPECT_EQ(k->LacQuantity, 5551 + i) << k->Symbol;
    EXPECT_FALSE(k->Quantity.empty()) << k->Symbol;  // the English text exists
    EXPECT_FALSE(k->Unit.empty()) << k->Symbol;
    EXPECT_EQ(TextToFloat(k->Value).ErrorPos, 0) << k->Symbol << " " << k->Value;
    EXPECT_EQ(k->Group, "Predefined Constants");
  }
  EXPECT_EQ(c.Items(3)->Value, "8.314462618");
  EXPECT_EQ(c.Items(3)->Quantity, "Molar gas constant");
  EXPECT_EQ(harness::LinesOf(*c.SectionNames()), (std::vector<std::string>{"Predefined Constants"}));

  EXPECT_EQ(english.ReadString("strings", "20000", ""), "0");
}

}  // namespace
