#include "exchange/service_call.h"

#include <gtest/gtest.h>

using namespace kestrel;

namespace {

// Records the request and answers from a script; the real transport has its own tests.
class ScriptedTransport : public Transport {
public:
    ScriptedTransport(std::vector<PostRequest>& posted, std::function<std::string()> answer)
        : posted_(posted), answer_(std::move(answer)) {}
    std::string post(const PostRequest& request) override {
        posted_.push_back(request);
        return answer_();
    }

private:
    std::vector<PostRequest>& posted_;
    std::function<std::string()> answer_;
};

class ServiceCall : public ::testing::Test {
protected:
    ServiceResult call(Service service, ServiceCallArguments arguments) {
        ServiceCallEnvironment environment{
            GnreHosts{}, AnsiCodePage::named("WINDOWS-1252"),
            [this] { return std::make_unique<ScriptedTransport>(posted, answer); }, [this] { return proxy; },
            [this](OutgoingRequest&) { ++hookCalls; }};
        return callService(service, arguments, environment);
    }

    std::vector<PostRequest> posted;
    std::function<std::string()> answer = [] {
        return std::string("<ns1:TConfigUf>S\xC3\xA3o</ns1:TConfigUf>");
    };
    std::optional<ProxyConfig> proxy;
    int hookCalls = 0;
};

}  // namespace

TEST_F(ServiceCall, RefusedParametersNeverReachTheTransport) {
    EXPECT_EQ(call(Service::GnreConfigUF, {.iUF = 99, .iTipo = 3}).text,
              "-3 ERRO: Valor do par\xE2metro iTipo desconhecido pela kestrel32.dll");
    ServiceResult refused = call(Service::GnreConfigUF, {.iUF = 18, .iTipo = 2});
    EXPECT_EQ(refused.text, "-4 ERRO: Valor do par\xE2metro iUF desconhecido pela kestrel32.dll");
    EXPECT_EQ(refused.kind, ResultKind::Error);
    EXPECT_TRUE(posted.empty());
}

TEST_F(ServiceCall, PostsThePostedFormToTheServicesEndpoint) {
    proxy = ProxyConfig{"proxy:3128", "ana", "pw"};
    ServiceResult result = call(Service::GnreLoteRecepcao, {.sMensagem = "<TLote_GNRE>\n</TLote_GNRE>",
                                                            .iUF = 35,
                                                            .iTipo = 2,
                                                            .sVersaoDados = "2.00",
                                                            .bIgnoraCertInvalido = true});
    ASSERT_EQ(posted.size(), 1u);
    const PostRequest& request = posted[0];
    EXPECT_EQ(request.url, "https://www.testegnre.pe.gov.br/gnreWS/services/GnreLoteRecepcao");
    EXPECT_EQ(request.soapAction, "http://www.gnre.pe.gov.br/webservice/GnreLoteRecepcao/processar");
    EXPECT_NE(request.body.find("<cUF>35</cUF><versaoDados>2.00</versaoDados>"), std::string::npos);
    EXPECT_NE(request.body.find("<TLote_GNRE>\r\n</TLote_GNRE></gnreDadosMsg>"), std::string::npos);
    EXPECT_EQ(request.body.substr(request.body.size() - 2), "\r\n");
    EXPECT_TRUE(request.ignoreInvalidCertificates);
    ASSERT_TRUE(request.proxy);
    EXPECT_EQ(request.proxy->password, "pw");
    ASSERT_TRUE(request.beforePost);
    // No marker of this service in the answer: it comes back whole.
    EXPECT_EQ(result.kind, ResultKind::WholeResponse);
}

TEST_F(ServiceCall, PostsAWellFormedEnvelopeWhateverTheMessagesPrologueAndCodePage) {
    // An editor's file: byte-order mark, declaration, Windows-1252 accents.
    call(Service::GnreConfigUF,
         {.sMensagem = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<c>S\xE3o</c>",
          .iUF = 26,
          .iTipo = 1});
    ASSERT_EQ(posted.size(), 1u);
    const std::string& body = posted[0].body;
    EXPECT_EQ(body.rfind("<?xml"), 0u) << "one declaration, the envelope's own";
    EXPECT_EQ(body.find("\xEF\xBB\xBF"), std::string::npos);
    EXPECT_NE(body.find("GnreConfigUF\"><c>S\xC3\xA3o</c></gnreDadosMsg>"), std::string::npos) << body;
}

TEST_F(ServiceCall, AnswerWithTheMarkerGivesThePayloadInTheCodePage) {
    ServiceResult result = call(Service::GnreConfigUF, {.iUF = 26, .iTipo = 1});
    EXPECT_EQ(result.kind, ResultKind::Payload);
    EXPECT_EQ(result.text, "<?xml version=\"1.0\" encoding=\"utf-8\"?><ns1:TConfigUf>S\xE3o</ns1:TConfigUf>");
    ServiceResult whole = call(Service::GnreConfigUF, {.iUF = 26, .iTipo = 1, .bRetornoCompleto = true});
    EXPECT_EQ(whole.text, "<ns1:TConfigUf>S\xC3\xA3o</ns1:TConfigUf>");
}

TEST_F(ServiceCall, TransportFailureBecomesTheMinusOneText) {
    answer = []() -> std::string { throw TransportError("Not Found (404) - 'https://h/p'"); };
    ServiceResult result = call(Service::GnreResultadoLote, {.iUF = 35, .iTipo = 1});
    EXPECT_EQ(result.kind, ResultKind::Error);
    EXPECT_EQ(
        result.text,
        "-1 ERRO: Exception disparada durante transmiss\xE3o. Mensagem: Not Found (404) - 'https://h/p'");
}
