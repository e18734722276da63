#include "exchange/envelope.h"
#include "exchange/line_form.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kestrel;

namespace {
constexpr const char* kNamespace = "http://www.gnre.pe.gov.br/webservice/GnreConfigUF";
}

TEST(Envelope, IsTheFixedPiecesAroundTheValues) {
    EXPECT_EQ(fncMontaEnvelope(kNamespace, 35, "2.00", "<TConsultaConfigUf/>"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
              "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
              "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
              "<soap12:Header><gnreCabecMsg xmlns=\"http://www.gnre.pe.gov.br/webservice/GnreConfigUF\">"
              "<cUF>35</cUF><versaoDados>2.00</versaoDados></gnreCabecMsg></soap12:Header>"
              "<soap12:Body><gnreDadosMsg xmlns=\"http://www.gnre.pe.gov.br/webservice/GnreConfigUF\">"
              "<TConsultaConfigUf/></gnreDadosMsg></soap12:Body></soap12:Envelope>");
}

TEST(Envelope, CarriesValuesUntouched) {
    std::string empty = fncMontaEnvelope(kNamespace, 11, "", "");
    {
        EXPECT_NE(empty.find("<cUF>11</cUF>"), std::string::npos);
        EXPECT_NE(empty.find("<versaoDados></versaoDados>"), std::string::npos);
        EXPECT_NE(
            empty.find(
                "<gnreDadosMsg xmlns=\"http://www.gnre.pe.gov.br/webservice/GnreConfigUF\"></gnreDadosMsg>"),
            std::string::npos);
    }
    // A declaration of the message stays inside gnreDadosMsg; bytes are not converted or escaped.
    std::string message = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><m>S\xE3o &amp; <</m>";
    std::string envelope = fncMontaEnvelope(kNamespace, 35, "a<b&c", message);
    EXPECT_NE(envelope.find("\">" + message + "</gnreDadosMsg>"), std::string::npos);
    EXPECT_NE(envelope.find("<versaoDados>a<b&c</versaoDados>"), std::string::npos);
}

TEST(LineForm, EveryLineEndsWithCrLf) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"", ""},
        {"a", "a\r\n"},
        {"a\n", "a\r\n"},
        {"a\r\n", "a\r\n"},
        {"a\r", "a\r\n"},
        {"a\nb", "a\r\nb\r\n"},
        {"a\rb\r\nc\nd", "a\r\nb\r\nc\r\nd\r\n"},
        {"\n", "\r\n"},
        {"\n\n", "\r\n\r\n"},
        {"\r\r\n", "\r\n\r\n"},
        {"\n\r", "\r\n\r\n"},
        {"\xEF\xBB\xBF<a/>", "\xEF\xBB\xBF<a/>\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toCrLfLines(c.in), c.out) << ::testing::PrintToString(c.in);
    }
}

TEST(LineForm, PostedEnvelopeEndsWithCrLfAndKeepsOnlyTheCallersBreaks) {
    std::string posted = toCrLfLines(fncMontaEnvelope(kNamespace, 35, "2.00", "<a>\n<b/>\n</a>"));
    EXPECT_NE(posted.find("<a>\r\n<b/>\r\n</a>"), std::string::npos);
    EXPECT_EQ(posted.substr(posted.size() - 20), "</soap12:Envelope>\r\n");
    EXPECT_EQ(std::count(posted.begin(), posted.end(), '\n'), 3);
}

TEST(LineForm, TextStopsAtTheFirstNul) {
    EXPECT_EQ(untilFirstNul(std::string_view("ab\0cd", 5)), "ab");
    EXPECT_EQ(untilFirstNul("abc"), "abc");
}
