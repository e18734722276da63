// A host program as the concurrency tests need one: the built library loaded by name with all
// twenty exports bound, a store of client certificates (one per row) and a loopback TLS server
// that requires one of them and answers every service with a payload naming the message's
// token and the certificate it saw, so an answer that belongs to another call shows at once.
#pragma once

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <kestrel/testing/https_test_server.h>
#include <kestrel/testing/scoped_environment.h>
#include <kestrel/testing/temporary_folder.h>

#include "kestrel32.h"
#include "store_test_support.h"

namespace kestrel::test {

using TextForm = decltype(&fncGNREConfigUF);
using TextFormIdx = decltype(&fncGNREConfigUFidx);
using FileForm = decltype(&fncGNREConfigUFPath);
using FileFormIdx = decltype(&fncGNREConfigUFPathidx);

// One service's four exports and the element its answers carry.
struct ServiceForms {
    std::string service;
    std::string marker;
    TextForm text = nullptr;
    TextFormIdx textIdx = nullptr;
    FileForm file = nullptr;
    FileFormIdx fileIdx = nullptr;
};

inline void* loadedLibrary() {
    static void* handle = ::dlopen(KESTREL32_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    return handle;
}

template <typename Function>
Function boundExport(const std::string& name) {
    return reinterpret_cast<Function>(::dlsym(loadedLibrary(), name.c_str()));
}

inline std::vector<ServiceForms> allServiceForms() {
    const std::pair<const char*, const char*> services[] = {
        {"LoteRecepcao", "ns1:TRetLote_GNRE"},
        {"ResultadoLote", "ns1:TResultLote_GNRE"},
        {"ConfigUF", "ns1:TConfigUf"},
        {"LoteRecepcaoConsulta", "ns1:TRetLote_GNRE"},
        {"ResultadoLoteConsulta", "ns1:TResultLote_GNRE"},
    };
    std::vector<ServiceForms> forms;
    for (const auto& [name, marker] : services) {
        const std::string base = std::string("fncGNRE") + name;
        forms.push_back({std::string("Gnre") + name, marker, boundExport<TextForm>(base),
                         boundExport<TextFormIdx>(base + "idx"), boundExport<FileForm>(base + "Path"),
                         boundExport<FileFormIdx>(base + "Pathidx")});
    }
    return forms;
}

// The message every call sends: its token travels to the server and back in the answer.
inline std::string messageWithToken(std::string_view token) {
    return "<TConsultaConfigUf><token>" + std::string(token) + "</token></TConsultaConfigUf>";
}

// What the payload of the answer to a message with this token holds, presented with `subject`.
inline std::string answeredContent(std::string_view token, std::string_view subject) {
    return std::string(token) + " por " + std::string(subject);
}

class CallingHost : public ::testing::Test {
protected:
    explicit CallingHost(int certificates) {
        std::filesystem::create_directories(hostFolder());
        pki::writeFile(folder.path() / "ca.pem", authority().certificatePem());
        for (int row = 0; row < certificates; ++row) {
            issued.push_back(authority().issueClient("EMPRESA " + std::to_string(row) +
                                                     " LTDA:1111111100011" + std::to_string(row)));
            addToStore(store, issued.back());
        }
        environment.set("KESTREL32_CERT_STORE", store.folder());
        environment.set("KESTREL32_APP_DIR", hostFolder());
        environment.set("KESTREL32_CA_FILE", folder.path() / "ca.pem");
        environment.set("KESTREL32_UI", "headless");
        environment.set("KESTREL32_CONNECT_TIMEOUT", "20");
        environment.set("KESTREL32_RECEIVE_TIMEOUT", "20");
        const std::string host = "127.0.0.1:" + std::to_string(server.port());
        environment.set("KESTREL32_HOST_PRODUCAO", host);
        environment.set("KESTREL32_HOST_HOMOLOGACAO", host);
        server.setHandler(echoToken);
    }

    void SetUp() override { ASSERT_NE(loadedLibrary(), nullptr) << ::dlerror(); }

    std::filesystem::path hostFolder() const { return folder.path() / "programa"; }

    std::string subjectOfRow(std::size_t row) const { return issued.at(row).certificate.subject(); }

    // The answer of the service named by the request's path, in the real service's form.
    static testing::Reply echoToken(const testing::RecordedRequest& request) {
        const std::size_t open = request.body.find("<token>");
        const std::size_t close = request.body.find("</token>");
        const std::string token = open == std::string::npos || close == std::string::npos
                                      ? std::string("?")
                                      : request.body.substr(open + 7, close - open - 7);
        const std::string service = request.path.substr(request.path.rfind('/') + 1);
        std::string marker = "ns1:TConfigUf";
        if (service == "GnreLoteRecepcao" || service == "GnreLoteRecepcaoConsulta") {
            marker = "ns1:TRetLote_GNRE";
        } else if (service == "GnreResultadoLote" || service == "GnreResultadoLoteConsulta") {
            marker = "ns1:TResultLote_GNRE";
        }
        return {.body = "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><" +
                        marker + " xmlns:ns1=\"http://www.gnre.pe.gov.br\">" +
                        answeredContent(token, request.clientCertificateSubject) + "</" + marker +
                        "></soap:Body></soap:Envelope>"};
    }

    testing::ScopedEnvironment environment;  // put back after each test, first made, last undone
    testing::TemporaryFolder folder;
    certificates::FolderStore store{folder.path() / "MY"};
    std::vector<testing::IssuedCertificate> issued;
    testing::HttpsTestServer server{authority().issueServer(),
                                    {.requiredClientCa = authority().certificate()}};
};

}  // namespace kestrel::test
