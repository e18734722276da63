#include "command_help.h"

#include <algorithm>

#include "exit_codes.h"

namespace kestrel::cli {

std::string exitCodeMeaning(int code) {
    switch (code) {
        case kSuccess:
            return "sucesso: o serviço respondeu e o resultado foi mostrado ou gravado";
        case kInternalError:
            return "falha interna do kestrel";
        case kUsageError:
            return "parâmetros do kestrel inválidos ou ausentes";
        case kParameterRefused:
            return "parâmetro recusado pela biblioteca (-4: UF desconhecida)";
        case kTransportFailure:
            return "falha na transmissão (-1: conexão, TLS, HTTP, tempo esgotado)";
        case kFileError:
            return "erro de arquivo (entrada inexistente ou ilegível, saída não gravável)";
        case kLibraryUnavailable:
            return "biblioteca kestrel32 não encontrada ou incompleta";
        case kNoServiceMessage:
            return "o serviço respondeu sem a mensagem esperada (falha SOAP ou outra página)";
        case kServiceRefusal:
            return "o serviço respondeu com um código de recusa; o resumo mostra o código e o motivo";
        case kDiagnosisFailed:
            return "um passo do diagnóstico deu FALHA";
        case kInvalidMessage:
            return "a mensagem não passou na validação (esquema XSD ou regras da UF); nada foi enviado";
        case kSchemasMissing:
            return "esquemas XSD não instalados (kestrel esquemas instalar PASTA)";
        case kUnknownSituation:
            return "situação desconhecida (o lote pode ter chegado ao portal); nada foi reenviado";
        case kStillProcessing:
            return "o lote ainda estava em processamento ao fim da espera";
        case kChoiceNeeded:
            return "falta uma escolha do usuário (diz qual campo, de qual UF)";
        case kNoGuideDue:
            return "nenhuma guia é devida pelas NF-e (o motivo de cada uma é mostrado)";
        default:
            return {};
    }
}

std::string helpFooter(const CommandHelp& help) {
    std::string text = help.notes.empty() ? "" : help.notes + "\n\n";
    text += help.examples.size() == 1 ? "Exemplo:\n" : "Exemplos:\n";
    for (const auto& example : help.examples) {
        text += "  " + example + "\n";
    }
    std::vector<int> codes = help.exitCodes;
    codes.push_back(kInternalError);
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    text += "\nCódigos de saída:";
    for (const int code : codes) {
        const auto own = help.ownWords.find(code);
        const auto padded = std::to_string(code) + (code < 10 ? "   " : "  ");
        text += "\n  " + padded + (own != help.ownWords.end() ? own->second : exitCodeMeaning(code));
    }
    return text;
}

}  // namespace kestrel::cli
