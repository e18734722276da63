#include "kestrel/validation/message_kind.h"

#include <array>

namespace kestrel::validation {
namespace {

struct KnownMessage {
    std::string_view root;
    std::string_view schemaBase;      // file name before "_v<versao>.xsd"
    std::string_view defaultVersion;  // when the root carries no versao attribute
    std::array<std::string_view, 2> versions;
};

// The message layouts of the GNRE packages: root, file family and the layout versions
// a package may carry. TLote_GNRE names its layout in versao (absent means 1.00);
// TResultLote_GNRE tells it by its content (guia elements in 2.00, positional text in 1.00);
// the others have one layout.
constexpr std::array<KnownMessage, 8> kMessages = {{
    {"TLote_GNRE", "lote_gnre", "1.00", {"1.00", "2.00"}},
    {"TRetLote_GNRE", "lote_gnre_recibo", "1.00", {"1.00", ""}},
    {"TConsLote_GNRE", "lote_gnre_consulta", "1.00", {"1.00", ""}},
    {"TResultLote_GNRE", "lote_gnre_result", "2.00", {"1.00", "2.00"}},
    {"TConsultaConfigUf", "consulta_config_uf", "1.00", {"1.00", ""}},
    {"TConfigUf", "config_uf", "1.00", {"1.00", ""}},
    {"TLote_ConsultaGNRE", "lote_consulta_guia", "2.00", {"2.00", ""}},
    {"TRetorno_GNRE", "retorno_gnre", "2.00", {"1.00", "2.00"}},
}};

bool knownVersion(const KnownMessage& message, std::string_view version) {
    for (const auto candidate : message.versions) {
        if (!candidate.empty() && candidate == version) {
            return true;
        }
    }
    return false;
}

std::string fileName(const KnownMessage& message, std::string_view version) {
    return std::string(message.schemaBase) + "_v" + std::string(version) + ".xsd";
}

}  // namespace

std::optional<MessageSchema> schemaForMessage(const MessageIdentity& identity) {
    if (identity.namespaceUri != kGnreNamespace) {
        return std::nullopt;
    }
    for (const auto& message : kMessages) {
        if (message.root != identity.root) {
            continue;
        }
        std::string version = identity.versao.empty() ? std::string(message.defaultVersion) : identity.versao;
        if (message.root == "TResultLote_GNRE") {
            // The root has no versao; a result of layout 1.00 carries its guides as text.
            version = identity.resultAsText ? "1.00" : "2.00";
        }
        if (!knownVersion(message, version)) {
            return std::nullopt;
        }
        return MessageSchema{fileName(message, version), std::string(message.root) + " " + version};
    }
    return std::nullopt;
}

std::vector<std::string> knownMessageRoots() {
    std::vector<std::string> roots;
    for (const auto& message : kMessages) {
        roots.emplace_back(message.root);
    }
    return roots;
}

std::vector<std::string> knownMainSchemas() {
    std::vector<std::string> files;
    for (const auto& message : kMessages) {
        for (const auto version : message.versions) {
            if (!version.empty()) {
                files.push_back(fileName(message, version));
            }
        }
    }
    return files;
}

}  // namespace kestrel::validation
