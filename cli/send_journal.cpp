/*
 * Decides whether a batch may be sent, from the record of its earlier sending, and converts that
 * record to and from text. A run parses the record it found and asks nextStep what to do; after a
 * call, outcomeOfSendText sorts the library's text and applyReceipt takes the portal's answer into
 * the entry. nextStepAdvice then words the state for the user, with a command ready to paste where
 * one helps. Doubtful cases lean towards not sending, since a second sending could duplicate a
 * batch. Nothing here touches files or the network.
 */
#include "send_journal.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>

#include "failure_before_sending.h"

namespace kestrel::cli {
namespace {

constexpr std::string_view kFormatLine = "kestrel-envio 1";

// Used in both directions, by stateName for writing and by parseEntry for reading. Changing a word
// makes records already written with the old one unreadable.
constexpr std::array<std::pair<SendState, std::string_view>, 7> kStates = {{
    {SendState::Sending, "enviando"},
    {SendState::NotSent, "nao-enviado"},
    {SendState::Unknown, "desconhecida"},
    {SendState::Refused, "recusado"},
    {SendState::Received, "recebido"},
    {SendState::Processed, "processado"},
    {SendState::Resend, "reenviar"},
}};

// A line break inside a value would start a new line of the record, and "x\nestado=recebido" would
// then read back as a different state. Each CR or LF becomes a space.
std::string oneLine(std::string_view text) {
    std::string line;
    for (const char c : text) {
        line += (c == '\r' || c == '\n') ? ' ' : c;
    }
    return line;
}

// Empty text is refused, so a key absent from the record fails the same test as a malformed
// number. Signs and spaces are refused too.
bool allDigits(std::string_view text) {
    return !text.empty() && text.size() <= 18 &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::string_view stateName(SendState state) {
    for (const auto& [value, name] : kStates) {
        if (value == state) {
            return name;
        }
    }
    // A value outside the table is written as unknown, the state that is not sent again without
    // being asked.
    return "desconhecida";
}

std::string serializeEntry(const JournalEntry& e) {
    std::string text(kFormatLine);
    text += "\n";
    const auto line = [&text](std::string_view key, const std::string& value) {
        text += std::string(key) + "=" + oneLine(value) + "\n";
    };
    line("hash", e.hash);
    line("lote", e.batchFile);
    line("uf", std::to_string(e.uf));
    line("ambiente", std::to_string(e.ambiente));
    line("estado", std::string(stateName(e.state)));
    line("recibo", e.receipt);
    line("tempoEstimadoProc", std::to_string(e.estimatedMilliseconds));
    line("codigo", e.code);
    line("descricao", e.description);
    line("arquivoRecibo", e.receiptFile);
    line("arquivoResultado", e.resultFile);
    line("atualizado", e.updated);
    return text;
}

std::optional<JournalEntry> parseEntry(std::string_view text) {
    if (!text.starts_with(kFormatLine)) {
        return std::nullopt;
    }
    // Reading a key that is absent gives an empty string, so optional fields need no check of
    // their own. When a key is repeated, its last line wins.
    std::map<std::string, std::string> values;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const auto line = text.substr(start, end - start);
        // Splits at the first equals sign, so a value may contain others: "descricao=a=b" gives
        // "a=b". Lines without one, such as the format line, are skipped.
        if (const auto equals = line.find('='); equals != std::string_view::npos) {
            values[std::string(line.substr(0, equals))] = std::string(line.substr(equals + 1));
        }
        start = end + 1;
    }
    JournalEntry e;
    e.hash = values["hash"];
    e.batchFile = values["lote"];
    // Hash, UF and environment are required; without them the text is not taken as a record.
    if (!allDigits(values["uf"]) || !allDigits(values["ambiente"]) || e.hash.empty()) {
        return std::nullopt;
    }
    e.uf = std::stoi(values["uf"]);
    e.ambiente = std::stoi(values["ambiente"]);
    bool known = false;
    for (const auto& [value, name] : kStates) {
        if (values["estado"] == name) {
            e.state = value;
            known = true;
        }
    }
    // An unrecognised state must not fall back to the default, Sending, so the whole record is
    // rejected.
    if (!known) {
        return std::nullopt;
    }
    e.receipt = values["recibo"];
    // The estimate is optional: a missing or malformed one becomes 0 and the record stays usable.
    e.estimatedMilliseconds =
        allDigits(values["tempoEstimadoProc"]) ? std::stol(values["tempoEstimadoProc"]) : 0;
    e.code = values["codigo"];
    e.description = values["descricao"];
    e.receiptFile = values["arquivoRecibo"];
    e.resultFile = values["arquivoResultado"];
    e.updated = values["atualizado"];
    return e;
}

NextStep nextStep(const std::optional<JournalEntry>& found, bool resendAsked) {
    if (!found) {
        return NextStep::Send;
    }
    switch (found->state) {
        case SendState::NotSent:
        case SendState::Resend:
            return NextStep::Send;
        case SendState::Sending:  // an earlier run stopped during the call: as unknown
        case SendState::Unknown:
        case SendState::Refused:
            // These states send nothing by themselves: the batch may have arrived or was already
            // turned down, so sending again takes an explicit request.
            return resendAsked ? NextStep::Send : NextStep::ReportOnly;
        case SendState::Received:
            // A batch with a receipt is not sent again even when resending is asked for.
            return NextStep::Wait;
        case SendState::Processed:
            return NextStep::ReportOnly;
    }
    return NextStep::ReportOnly;
}

// The order matters. Parameter refusals are recognised by their code, then text without a leading
// minus counts as an answer, and only the remaining failures are examined for whether the request
// had left. Whatever cannot be shown to have failed earlier is Unknown.
CallOutcome outcomeOfSendText(std::string_view text) {
    if (text.starts_with("-3 ") || text.starts_with("-4 ")) {
        return CallOutcome::NotSent;
    }
    if (!text.starts_with('-')) {
        return CallOutcome::Answered;
    }
    if (failedBeforeTheRequestLeft(text)) {
        return CallOutcome::NotSent;
    }
    return CallOutcome::Unknown;
}

void applyReceipt(JournalEntry& entry, const ReceiptAnswer& receipt) {
    entry.code = receipt.code;
    entry.description = receipt.description;
    // Code 100 alone is not enough: without a receipt number the result could not be asked for, so
    // the entry becomes Refused.
    if (receipt.code == "100" && !receipt.number.empty()) {
        entry.state = SendState::Received;
        entry.receipt = receipt.number;
        entry.estimatedMilliseconds = receipt.estimatedMilliseconds;
    } else {
        entry.state = SendState::Refused;
    }
}

namespace {

// A word the shell takes as it stands: quoted when it holds anything but the usual path letters.
std::string shellWord(std::string_view word) {
    // The character is taken as unsigned because std::isalnum is undefined for negative values,
    // which the bytes of accented letters can be. An empty word is not plain either, and is
    // written as two quotes.
    const bool plain = !word.empty() && std::ranges::all_of(word, [](unsigned char c) {
        return std::isalnum(c) ||
               std::string_view("/._-+:,=@%").find(static_cast<char>(c)) != std::string_view::npos;
    });
    if (plain) {
        return std::string(word);
    }
    std::string quoted = "'";
    for (const char c : word) {
        // A single quote cannot stand inside single quotes, so the text is closed, an escaped
        // quote added and the text reopened: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string sendCommand(const JournalEntry& e, const std::vector<std::string>& options,
                        std::string_view last) {
    std::string command = "kestrel enviar " + shellWord(e.batchFile) + " --uf " + std::to_string(e.uf) +
                          " --ambiente " + std::to_string(e.ambiente);
    for (const auto& option : options) {
        // The closing option is left out here because it is appended below; otherwise a run
        // already made with --reenviar would suggest it twice. For a.xml, UF 29, environment 2 and
        // the options --reenviar and --xml, the result is "kestrel enviar a.xml --uf 29 --ambiente
        // 2 --xml --reenviar".
        if (option != last) {
            command += " " + shellWord(option);
        }
    }
    return command + " " + std::string(last);
}

}  // namespace

std::string nextStepAdvice(const JournalEntry& e, const std::vector<std::string>& options) {
    switch (e.state) {
        case SendState::Sending:
        case SendState::Unknown:
            return "situação desconhecida: o lote pode ter chegado ao portal e não foi reenviado.\n"
                   "Próximo passo: confira no Portal GNRE (consulta de lotes/guias do CNPJ) se o lote foi "
                   "recebido; se tiver certeza de que não foi, envie de novo com: " +
                   sendCommand(e, options, "--reenviar");
        case SendState::NotSent:
            return "o lote não chegou ao serviço; rode o mesmo comando de novo para enviá-lo";
        case SendState::Refused:
            return "o portal recusou o lote (" + e.code +
                   (e.description.empty() ? "" : ": " + e.description) +
                   "); corrija-o e envie o arquivo corrigido (o mesmo arquivo só é reenviado com --reenviar)";
        case SendState::Received:
            return "lote recebido, recibo " + e.receipt +
                   "; para obter o resultado: " + sendCommand(e, options, "--aguardar");
        case SendState::Processed:
            return "lote já processado (situação " + e.code +
                   (e.description.empty() ? "" : ": " + e.description) + "); resultado em " + e.resultFile;
        case SendState::Resend:
            return "o portal pediu que o lote seja enviado de novo (situação " + e.code +
                   "); rode o mesmo comando para reenviá-lo";
    }
    // Reached only by a value outside the enumeration, since each named state returns above.
    return {};
}

}  // namespace kestrel::cli
