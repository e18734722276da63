// The few values kestrel enviar reads from the service's answers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrel::cli {

// TRetLote_GNRE: situacaoRecepcao and, when received, the recibo.
struct ReceiptAnswer {
    std::string code;                // situacaoRecepcao/codigo: 100 received; 101..103 refused
    std::string description;         // situacaoRecepcao/descricao
    std::string number;              // recibo/numero; empty when refused
    long estimatedMilliseconds = 0;  // recibo/tempoEstimadoProc
};

// TResultLote_GNRE: situacaoProcess.
struct ResultAnswer {
    std::string
        code;  // 400 waiting, 401 processing, 402 processed, 403 with pending items, 404 error, 602...
    std::string description;
};

// Nothing when the text holds no such message (whatever its prefix, in the GNRE namespace).
std::optional<ReceiptAnswer> readReceiptAnswer(std::string_view text);
std::optional<ResultAnswer> readResultAnswer(std::string_view text);

// The TConsLote_GNRE that asks for the result of a receipt.
std::string resultQueryMessage(int ambiente, const std::string& receipt);

}  // namespace kestrel::cli
