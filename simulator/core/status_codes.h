// The situation codes gnre-sim answers with, and their descriptions.
//
// 100, 103, 401, 402, 602, 450, 453 and the guide situation 0 carry the meanings of
// the GNRE integration manual's tables; 303 is what the live result service answers
// for an unsupported versaoDados. For a message that fails its schema the simulator
// answers 104 (batch), 501 (result query) and 451 (state configuration query): codes
// in the manual's ranges for refusals of each service, chosen here.
#pragma once

#include <string_view>

namespace gnre_sim {

struct StatusCode {
    std::string_view codigo;
    std::string_view descricao;
};

namespace status {

inline constexpr StatusCode kBatchReceived{"100", "Lote recebido com sucesso"};
inline constexpr StatusCode kMessageTooLarge{"103", "Tamanho da mensagem excedeu o limite de 600 KB"};
inline constexpr StatusCode kBatchSchemaFailure{"104", "Rejeição: falha no schema XML do lote"};
inline constexpr StatusCode kHeaderMissing{"301", "Cabeçalho da mensagem (gnreCabecMsg) não informado"};
inline constexpr StatusCode kVersionMissing{"302", "Versão dos Dados não informada"};
inline constexpr StatusCode kVersionNotSupported{"303", "Versão dos Dados não suportada"};
inline constexpr StatusCode kBatchProcessing{"401", "Lote em processamento"};
inline constexpr StatusCode kBatchProcessed{"402", "Lote processado com sucesso"};
inline constexpr StatusCode kQuerySchemaFailure{"501", "Rejeição: falha no schema XML da consulta"};
inline constexpr StatusCode kUnknownReceipt{"602", "Número de recibo não encontrado"};
inline constexpr StatusCode kConfigFound{"450", "Consulta da configuração da UF realizada com sucesso"};
inline constexpr StatusCode kConfigSchemaFailure{"451", "Rejeição: falha no schema XML da consulta"};
inline constexpr StatusCode kUnknownState{"453", "UF não cadastrada no Portal GNRE"};

inline constexpr std::string_view kGuideProcessed = "0";

}  // namespace status
}  // namespace gnre_sim
