#include "exchange/endpoints.h"
#include "settings/library_settings.h"

#include <gtest/gtest.h>
#include <kestrel/testing/scoped_environment.h>

#include <cstdlib>
#include <set>

using namespace kestrel;

TEST(Endpoints, EnvironmentIsCheckedBeforeState) {
    struct Case {
        int iTipo, iUF, status;
    };
    const Case cases[] = {
        {0, 35, kTipoDesconhecido}, {3, 99, kTipoDesconhecido}, {-1, 0, kTipoDesconhecido},
        {3, 35, kTipoDesconhecido}, {1, 0, kUfDesconhecida},    {2, 0, kUfDesconhecida},
        {2, 18, kUfDesconhecida},   {1, 35, kEnderecosOk},      {2, 35, kEnderecosOk},
    };
    for (const Case& c : cases) {
        ServiceEndpoints endpoints;
        EXPECT_EQ(fncDefineEnderecos(c.iUF, c.iTipo, GnreHosts{}, endpoints), c.status)
            << "iTipo " << c.iTipo << " iUF " << c.iUF;
    }
}

TEST(Endpoints, AcceptsExactlyTheTwentySevenIbgeCodes) {
    const std::set<int> known = {11, 12, 13, 14, 15, 16, 17, 21, 22, 23, 24, 25, 26, 27,
                                 28, 29, 31, 32, 33, 35, 41, 42, 43, 50, 51, 52, 53};
    for (int iTipo : {1, 2}) {
        for (int iUF = -5; iUF <= 120; ++iUF) {
            ServiceEndpoints endpoints;
            int expected = known.count(iUF) ? kEnderecosOk : kUfDesconhecida;
            EXPECT_EQ(fncDefineEnderecos(iUF, iTipo, GnreHosts{}, endpoints), expected) << "iUF " << iUF;
        }
    }
}

TEST(Endpoints, DefaultHostsGiveTheServicesNamespacesActionsAndUrls) {
    ServiceEndpoints production, homologation;
    ASSERT_EQ(fncDefineEnderecos(35, 1, GnreHosts{}, production), kEnderecosOk);
    ASSERT_EQ(fncDefineEnderecos(35, 2, GnreHosts{}, homologation), kEnderecosOk);

    const ServiceEndpoint& lote = production[Service::GnreLoteRecepcao];
    EXPECT_EQ(lote.namespaceUri, "http://www.gnre.pe.gov.br/webservice/GnreLoteRecepcao");
    EXPECT_EQ(lote.soapAction, "http://www.gnre.pe.gov.br/webservice/GnreLoteRecepcao/processar");
    EXPECT_EQ(lote.url, "https://www.gnre.pe.gov.br/gnreWS/services/GnreLoteRecepcao");
    EXPECT_EQ(production[Service::GnreResultadoLote].soapAction,
              "http://www.gnre.pe.gov.br/webservice/GnreResultadoLote/consultar");
    EXPECT_EQ(production[Service::GnreConfigUF].soapAction,
              "http://www.gnre.pe.gov.br/webservice/GnreConfigUF/consultar");
    EXPECT_EQ(homologation[Service::GnreConfigUF].url,
              "https://www.testegnre.pe.gov.br/gnreWS/services/GnreConfigUF");

    // Only the endpoint host follows the environment.
    for (Service service : {Service::GnreLoteRecepcao, Service::GnreResultadoLote, Service::GnreConfigUF}) {
        EXPECT_EQ(production[service].namespaceUri, homologation[service].namespaceUri);
        EXPECT_EQ(production[service].soapAction, homologation[service].soapAction);
        EXPECT_NE(production[service].url, homologation[service].url);
    }
}

TEST(Endpoints, HostsComeFromTheSettingsAndMayCarryAPort) {
    kestrel::testing::ScopedEnvironment environment;
    environment.set("KESTREL32_HOST_PORTAL", "portal.example");
    environment.set("KESTREL32_HOST_PRODUCAO", "127.0.0.1:8443");
    environment.set("KESTREL32_HOST_HOMOLOGACAO", "");  // empty: the default stays
    GnreHosts hosts = gnreHostsFromSettings();
    environment.unset("KESTREL32_HOST_PORTAL");
    environment.unset("KESTREL32_HOST_PRODUCAO");
    environment.unset("KESTREL32_HOST_HOMOLOGACAO");

    ServiceEndpoints production, homologation;
    ASSERT_EQ(fncDefineEnderecos(53, 1, hosts, production), kEnderecosOk);
    ASSERT_EQ(fncDefineEnderecos(53, 2, hosts, homologation), kEnderecosOk);
    EXPECT_EQ(production[Service::GnreResultadoLote].url,
              "https://127.0.0.1:8443/gnreWS/services/GnreResultadoLote");
    EXPECT_EQ(production[Service::GnreResultadoLote].namespaceUri,
              "http://portal.example/webservice/GnreResultadoLote");
    EXPECT_EQ(homologation[Service::GnreResultadoLote].url,
              "https://www.testegnre.pe.gov.br/gnreWS/services/GnreResultadoLote");
}

TEST(TransportSettings, TimeoutsAcceptOnlyPositiveWholeSeconds) {
    kestrel::testing::ScopedEnvironment environment;
    struct Case {
        const char* value;
        long seconds;
    };
    const Case cases[] = {{"5", 5}, {"0", 30}, {"-2", 30}, {"abc", 30}, {"7s", 30}, {"", 30}};
    for (const Case& c : cases) {
        environment.set("KESTREL32_RECEIVE_TIMEOUT", c.value);
        EXPECT_EQ(transportSettingsFromSettings().receiveTimeout.count(), c.seconds) << c.value;
    }
    environment.unset("KESTREL32_RECEIVE_TIMEOUT");
    EXPECT_EQ(transportSettingsFromSettings().connectTimeout.count(), 60);
}

TEST(TransportSettings, TotalTimeoutAndAnswerSizeHaveBoundedDefaults) {
    kestrel::testing::ScopedEnvironment environment;
    TransportSettings defaults = transportSettingsFromSettings();
    EXPECT_EQ(defaults.totalTimeout.count(), 300);
    EXPECT_EQ(defaults.maxResponseBytes, std::size_t{64} << 20);
    environment.set("KESTREL32_TOTAL_TIMEOUT", "12");
    environment.set("KESTREL32_MAX_RESPONSE_MB", "3");
    EXPECT_EQ(transportSettingsFromSettings().totalTimeout.count(), 12);
    EXPECT_EQ(transportSettingsFromSettings().maxResponseBytes, std::size_t{3} << 20);
    for (const char* refused : {"0", "-1", "4096", "1.5", "x"}) {
        environment.set("KESTREL32_MAX_RESPONSE_MB", refused);
        EXPECT_EQ(transportSettingsFromSettings().maxResponseBytes, std::size_t{64} << 20) << refused;
    }
    environment.unset("KESTREL32_TOTAL_TIMEOUT");
    environment.unset("KESTREL32_MAX_RESPONSE_MB");
}
