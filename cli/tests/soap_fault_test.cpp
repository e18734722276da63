/*
 * Checks that SOAP faults are recognised in a service's reply and turned into advice for the user.
 * readSoapFault takes the raw text and gives a code and a reason, or nothing when the text is no
 * fault; describeSoapFault then turns that pair into three lines. The tests follow the same path,
 * from parsing through rejection to wording.
 */
#include "soap_fault.h"

#include <gtest/gtest.h>

namespace kestrel::cli {
namespace {

TEST(SoapFault, BothSoapVersionsAreRead) {
    // SOAP 1.2 nests its code: a general Value and, inside Subcode, a more specific one. Both are
    // kept, joined by a space, and the blanks around the reason text are trimmed.
    const std::string soap12 =
        "<?xml version=\"1.0\"?><env:Envelope "
        "xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body>"
        "<env:Fault><env:Code><env:Value>env:Sender</env:Value><env:Subcode><env:Value>ns:Schema</env:Value>"
        "</env:Subcode></env:Code><env:Reason><env:Text xml:lang=\"en\"> Invalid header "
        "</env:Text></env:Reason>"
        "</env:Fault></env:Body></env:Envelope>";
    const auto read12 = readSoapFault(soap12);
    ASSERT_TRUE(read12);
    EXPECT_EQ(read12->code, "env:Sender ns:Schema");
    EXPECT_EQ(read12->reason, "Invalid header");

    // SOAP 1.1 uses other element names, faultcode and faultstring, which carry no namespace
    // prefix even though Fault itself does.
    const std::string soap11 =
        "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
        "<soapenv:Fault><faultcode>soapenv:Server.userException</faultcode><faultstring>java.lang.NullPointer"
        "</faultstring></soapenv:Fault></soapenv:Body></soapenv:Envelope>";
    const auto read11 = readSoapFault(soap11);
    ASSERT_TRUE(read11);
    EXPECT_EQ(read11->code, "soapenv:Server.userException");
    EXPECT_EQ(read11->reason, "java.lang.NullPointer");
}

TEST(SoapFault, OnlyAFaultInASoapBodyIsOne) {
    // Near misses: the word Fault in HTML, the right element names outside a SOAP namespace, a
    // SOAP body with a normal answer, and error text that is not XML. None may be reported as a
    // fault or throw.
    for (const char* text : {
             "<html><body>Fault</body></html>",
             "<Envelope><Body><Fault><faultcode>x</faultcode></Fault></Body></Envelope>",  // no SOAP
                                                                                           // namespace
             "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body><ns1:TConfigUf "
             "xmlns:ns1=\"http://www.gnre.pe.gov.br\"/></env:Body></env:Envelope>",
             "-1 ERRO: Exception disparada durante transmissão. Mensagem: Not Found (404)",
         }) {
        EXPECT_FALSE(readSoapFault(text)) << text;
    }
}

TEST(SoapFault, EachCodeSaysWhatItMeansAndWhatToDo) {
    // The prefix before the colon does not count, and neither does what follows a dot:
    // Server.userException reads as Server. Sender and Client, the 1.2 and 1.1 names, share one
    // meaning, as do Receiver and Server. An unknown code still gets a general sentence.
    const std::pair<std::string, std::string> cases[] = {
        {"soapenv:Sender", "o serviço recusou a mensagem"},
        {"soapenv:Client", "o serviço recusou a mensagem"},
        {"soapenv:Receiver", "o serviço falhou ao tratar a chamada"},
        {"soapenv:Server.userException", "o serviço falhou ao tratar a chamada"},
        {"soapenv:VersionMismatch", "versão do envelope SOAP"},
        {"x:Other", "o serviço respondeu com uma falha"},
    };
    for (const auto& [code, meaning] : cases) {
        const auto lines = describeSoapFault({code, "Reason here"});
        // Stops the test here when the count is wrong, because the checks below index the lines
        // directly.
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_NE(lines[0].find(meaning), std::string::npos) << code << ": " << lines[0];
        EXPECT_NE(lines[0].find("(código " + code + ")"), std::string::npos) << lines[0];
        EXPECT_EQ(lines[1], "motivo dado pelo serviço: Reason here");
        EXPECT_TRUE(lines[2].starts_with("o que fazer: ")) << lines[2];
    }
}

}  // namespace
}  // namespace kestrel::cli
