/*
 * Tests the switches that make a service path misbehave on request. parseFaultSetting turns a text
 * into a path and a mode, FaultSwitches holds one mode for a path, and switchedAnswer builds the
 * answer for the modes that have a ready one. For slow and drop it returns nothing.
 */
#include "state/fault_switches.h"

#include <gtest/gtest.h>

namespace gnre_sim {
namespace {

TEST(FaultSetting, ParsesPathOrServiceNameAndMode) {
    const auto byName = parseFaultSetting("GnreConfigUF=404");
    const auto byPath = parseFaultSetting("/gnreWS/services/GnreLoteRecepcao=derrubar");

    ASSERT_TRUE(byName.has_value());
    // A bare service name is expanded to the full path, the form in which the switches are looked
    // up.
    EXPECT_EQ(byName->path, "/gnreWS/services/GnreConfigUF");
    EXPECT_EQ(byName->mode, FaultMode::NotFound);
    ASSERT_TRUE(byPath.has_value());
    EXPECT_EQ(byPath->mode, FaultMode::Drop);
    // In order: no equals sign, no mode, no service, an unknown service, a number that is not a
    // mode, and a word in capitals.
    for (const char* bad : {"GnreConfigUF", "GnreConfigUF=", "=500", "GnreOutro=500", "GnreConfigUF=503",
                            "GnreConfigUF=LENTO"}) {
        EXPECT_FALSE(parseFaultSetting(bad).has_value()) << bad;
    }
}

TEST(FaultSwitches, SetLookupAndClear) {
    FaultSwitches switches;
    switches.set({"/gnreWS/services/GnreConfigUF", FaultMode::Slow});
    switches.set({"/gnreWS/services/GnreConfigUF", FaultMode::Html});  // the last setting wins

    EXPECT_EQ(switches.lookup("/gnreWS/services/GnreConfigUF"), FaultMode::Html);
    EXPECT_EQ(switches.lookup("/gnreWS/services/GnreLoteRecepcao"), std::nullopt);
    EXPECT_EQ(switches.list().size(), 1u);
    switches.clearAll();
    EXPECT_EQ(switches.lookup("/gnreWS/services/GnreConfigUF"), std::nullopt);
}

TEST(FaultSwitches, AnswersOfTheSwitchesThatAnswer) {
    const auto notFound = switchedAnswer(FaultMode::NotFound, "/x");
    const auto serverFault = switchedAnswer(FaultMode::ServerFault, "/x");
    const auto html = switchedAnswer(FaultMode::Html, "/x");

    ASSERT_TRUE(notFound && serverFault && html);
    EXPECT_EQ(notFound->status, 404);
    EXPECT_EQ(serverFault->status, 500);
    // switchedAnswer sees no request, so it cannot match the caller's SOAP version; the Value
    // element belongs to SOAP 1.2.
    EXPECT_NE(serverFault->body.find("<soapenv:Value>soapenv:Server.userException</soapenv:Value>"),
              std::string::npos);
    EXPECT_EQ(html->status, 200);
    EXPECT_EQ(html->contentType, "text/html");  // no parameters: clients refuse exactly this value
    EXPECT_FALSE(switchedAnswer(FaultMode::Slow, "/x").has_value());
    EXPECT_FALSE(switchedAnswer(FaultMode::Drop, "/x").has_value());
}

}  // namespace
}  // namespace gnre_sim
