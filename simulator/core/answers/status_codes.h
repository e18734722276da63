// The situation codes gnre-sim answers with, and their descriptions.
//
// Codes are the GNRE integration manual's, except the schema refusals (104, 501,
// 451): the manual's tables at hand give no code for them, so they are chosen in
// each service's refusal range. 153 and 155 are codes of the manual's reception
// table whose wording the material at hand does not give. Descriptions are the real service's where a real
// answer shows them (100, 303, 402, 102, the resent batch); the others are written
// in the same style.
#pragma once

#include <string_view>

namespace gnre_sim {

struct StatusCode {
    std::string_view codigo;
    std::string_view descricao;
};

namespace status {

inline constexpr StatusCode kBatchReceived{"100", "Lote recebido com Sucesso"};
inline constexpr StatusCode kBatchResent{"100",
                                         "Este lote já foi enviado e já foi processado com invalidações!"};
inline constexpr StatusCode kInvalidCertificate{"101", "Certificado Digital inválido."};
inline constexpr StatusCode kCnpjNotEnabled{"102", "CNPJ não habilitado para uso do serviço."};
inline constexpr StatusCode kMessageTooLarge{"103", "Tamanho da mensagem excedeu o limite de 600 KB"};
inline constexpr StatusCode kTooManyGuides{"153", "Rejeição: quantidade de guias do lote excede o limite"};
inline constexpr StatusCode kTooManyItems{"155", "Rejeição: quantidade de itens da guia excede o limite"};
inline constexpr StatusCode kTooManyConsultas{"153",
                                              "Rejeição: quantidade de consultas do lote excede o limite"};
inline constexpr StatusCode kCnpjBlocked{"154", "CNPJ bloqueado para uso do serviço."};
inline constexpr StatusCode kBatchSchemaFailure{"104", "Rejeição: falha no schema XML do lote"};
inline constexpr StatusCode kHeaderMissing{"301", "Cabeçalho da mensagem (gnreCabecMsg) não informado"};
inline constexpr StatusCode kVersionMissing{"302", "Versão dos Dados não informada"};
inline constexpr StatusCode kVersionNotSupported{"303", "Versão dos Dados não suportada"};
inline constexpr StatusCode kBatchProcessing{"401", "Lote em Processamento"};
inline constexpr StatusCode kBatchProcessed{"402", "Lote Processado com sucesso"};
inline constexpr StatusCode kBatchPending{"403", "Processado com pendência"};
inline constexpr StatusCode kBatchFailed{"404", "Erro no processamento do lote. Envie o lote novamente."};
inline constexpr StatusCode kQuerySchemaFailure{"501", "Rejeição: falha no schema XML da consulta"};
inline constexpr StatusCode kUnknownReceipt{"602", "Número de recibo não encontrado"};
inline constexpr StatusCode kConfigFound{"450", "Consulta da configuração da UF realizada com sucesso."};
inline constexpr StatusCode kConfigSchemaFailure{"451", "Rejeição: falha no schema XML da consulta"};
inline constexpr StatusCode kUnknownRevenue{"452", "Receita não cadastrada para a UF"};
inline constexpr StatusCode kUnknownState{"453", "UF não cadastrada no Portal GNRE"};

inline constexpr std::string_view kGuideProcessed = "0";

}  // namespace status
}  // namespace gnre_sim
