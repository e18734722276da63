/*
 * Checks the transport's decisions that need no network: which statuses and content types count as
 * failures, how error texts are composed, which URL schemes pass and how a proxy setting is read.
 * Whole messages are compared, so a change in wording or separators shows up here.
 */
#include "transport/transport_rules.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

// The loops probe both sides of each edge: 299 passes and 300 fails, while 499 and 501 fail around
// 500. SOAP 1.1 over HTTP sends its faults with status 500, so that body has to be read as an
// answer.
TEST(TransportRules, OnlyStatusesFrom300ExceptTheSoapFaultsFail) {
    for (long status : {200L, 201L, 204L, 299L, 500L}) {
        EXPECT_FALSE(isFailureStatus(status)) << status;
    }
    for (long status : {300L, 302L, 401L, 404L, 499L, 501L, 503L}) {
        EXPECT_TRUE(isFailureStatus(status)) << status;
    }
    EXPECT_STREQ(statusFailure("Not Found", 404, "https://h/gnreWS/services/GnreConfigUF").what(),
                 "Not Found (404) - 'https://h/gnreWS/services/GnreConfigUF'");
}

TEST(TransportRules, PlainTextAndHtmlAreNoSoapAnswer) {
    for (const char* type : {"text/plain", "text/html", "TEXT/HTML", "Text/Plain"}) {
        EXPECT_TRUE(isRefusedContentType(type)) << type;
    }
    // Only the bare types: with parameters, or XML of any kind, the answer is read.
    for (const char* type :
         {"text/xml", "application/soap+xml", "text/html; charset=utf-8", "", "text/htm"}) {
        EXPECT_FALSE(isRefusedContentType(type)) << type;
    }
    EXPECT_STREQ(contentTypeFailure("text/html").what(),
                 "Received content of invalid Content-Type setting: text/html - SOAP expects \"text/xml\"");
}

TEST(TransportRules, FailuresOnTheRoadNameTheUrlAndTheAction) {
    PostRequest request;
    request.url = "https://127.0.0.1:8443/gnreWS/services/GnreLoteRecepcao";
    request.soapAction = "http://www.gnre.pe.gov.br/webservice/GnreLoteRecepcao/processar";
    EXPECT_STREQ(
        roadFailure(request, "A conexão com o servidor foi recusada").what(),
        "A conexão com o servidor foi recusada - URL:https://127.0.0.1:8443/gnreWS/services/"
        "GnreLoteRecepcao - SOAPAction:http://www.gnre.pe.gov.br/webservice/GnreLoteRecepcao/processar");
}

TEST(TransportRules, SchemesAndProxyListsAreReadAsHttpDoes) {
    // The scheme is matched without regard to case, and the URL itself needs no lower-casing
    // first.
    EXPECT_NO_THROW(checkScheme("HTTPS://h/x"));
    EXPECT_NO_THROW(checkScheme("http://h/x"));
    try {
        // Caught by hand so that the message can be compared as well; reaching the next line means
        // nothing was thrown.
        checkScheme("ftp://h/x");
        ADD_FAILURE() << "ftp accepted";
    } catch (const TransportError& error) {
        EXPECT_STREQ(error.what(), "Invalid url 'ftp://h/x' - only supports 'http' and 'https' schemes");
    }
    // Blanks around the address are trimmed and just the first entry of a list is used: "proxy1:80
    // proxy2:80" gives "proxy1:80". A setting of blanks alone gives an empty address.
    const std::pair<const char*, const char*> proxies[] = {
        {"10.0.0.1:3128", "10.0.0.1:3128"},
        {"  10.0.0.1:3128\t", "10.0.0.1:3128"},
        {"proxy1:80 proxy2:80", "proxy1:80"},
        {" \t ", ""},
    };
    for (const auto& [configured, used] : proxies) {
        EXPECT_EQ(proxyAddress(configured), used) << configured;
    }
    EXPECT_TRUE(equalsNoCase("Content-Length", "content-length"));
    // One name is a prefix of the other, so a comparison that stopped at the shorter length would
    // wrongly match.
    EXPECT_FALSE(equalsNoCase("Content-Length", "Content-Lengths"));
}

}  // namespace
}  // namespace kestrel
