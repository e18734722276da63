// The record of sending one batch, kept so that a batch is sent exactly once: written
// before the call (state "enviando") and after it, whatever the outcome. Pure logic: the
// record, its text form, and what a new run of kestrel enviar does with it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gnre_answers.h"

namespace kestrel::cli {

enum class SendState {
    Sending,    // "enviando": written just before the call; found later, the call never ended
    NotSent,    // "nao-enviado": the batch certainly did not reach the service (may be sent)
    Unknown,    // "desconhecida": the call may have reached the service; never resent blindly
    Refused,    // "recusado": the service answered and did not take the batch
    Received,   // "recebido": the service gave a receipt number
    Processed,  // "processado": the result of the batch was obtained
    Resend,     // "reenviar": the service asked for the batch again (situação 404)
};

struct JournalEntry {
    std::string hash;  // SHA-256 of the batch file's bytes, hex
    std::string batchFile;
    int uf = 0;
    int ambiente = 0;
    SendState state = SendState::Sending;
    std::string receipt;             // numero of the recibo
    long estimatedMilliseconds = 0;  // tempoEstimadoProc
    std::string code;                // the last situação: 100, 102, 401, 402...
    std::string description;         // its descricao, or the failure text
    std::string receiptFile;
    std::string resultFile;
    std::string updated;  // UTC, ISO 8601
};

std::string_view stateName(SendState state);

// "chave=valor" lines after a first line naming the format; values on one line.
std::string serializeEntry(const JournalEntry& entry);
// Nothing when the text is not a record of this format.
std::optional<JournalEntry> parseEntry(std::string_view text);

// What a run does with the record found for its batch (none: never sent).
enum class NextStep {
    Send,        // send the batch
    ReportOnly,  // say what happened; send nothing
    Wait,        // the batch was received: report, and with --aguardar ask for its result
};
NextStep nextStep(const std::optional<JournalEntry>& found, bool resendAsked);

// How a library result text of the sending call ends. Parameter refusals and failures to
// reach the service at all are NotSent; a failure after the request may have gone out
// (time-out, dropped connection, HTTP errors, unexpected content) is Unknown; otherwise
// the service answered (Received or Refused is then decided from the answer).
enum class CallOutcome { NotSent, Unknown, Answered };
CallOutcome outcomeOfSendText(std::string_view resultText);

// Takes the portal's receipt into the record: received, with its number and processing time,
// for situation 100 with a number; refused otherwise.
void applyReceipt(JournalEntry& entry, const ReceiptAnswer& receipt);

// The next step told to the user for a record, in Portuguese (one or two lines). A command it
// suggests repeats the batch, its UF and environment, then `options`: the other arguments of the
// run, one word each (--certificado and its index, --versao-dados...), so that it runs as printed.
std::string nextStepAdvice(const JournalEntry& entry, const std::vector<std::string>& options = {});

}  // namespace kestrel::cli
