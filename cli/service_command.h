// The subcommand shape shared by the three GNRE services: one message in, one
// outcome out, through any of the library's four forms.
//
//   kestrel lote lote.xml --uf 29 --ambiente 2                      text form, result on stdout
//   kestrel lote lote.xml --uf 29 --saida recibo.xml                text form, result in a file
//   kestrel lote lote.xml --uf 29 --forma arquivo --saida recibo.xml  file form (the library writes it)
//   ... --certificado 0                                             the forms with a certificate index
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "command.h"

namespace kestrel::cli {

struct ServiceCommandSpec {
    std::string name;            // the subcommand, e.g. "lote"
    std::string description;     // one line for the command list
    std::string message;         // the message the input file holds, e.g. "TLote_GNRE"
    std::string answer;          // the message the service answers with, e.g. "TRetLote_GNRE"
    std::string defaultVersion;  // versaoDados when --versao-dados is not given
    ServiceExports Kestrel32::*exports;
    bool keepsAnswers = false;          // offers --guardar (config-uf: answers kept for offline checks)
    bool savesPaymentFile = false;      // --saida also writes the answer's arquivoPagamento beside it
    std::vector<std::string> examples;  // whole command lines for --help
};

std::unique_ptr<Command> makeServiceCommand(ServiceCommandSpec spec);

// How a result text of the library ends the program: 3 for the -3/-4 parameter texts,
// 4 for any other error text (the -1 transmission text), 7 when the text does not hold
// the answer message (the library hands back a SOAP fault or any other page whole),
// 0 otherwise. answerRoot is the answer message's name, e.g. "TRetLote_GNRE".
int exitCodeOfResult(std::string_view resultText, std::string_view answerRoot);

}  // namespace kestrel::cli
