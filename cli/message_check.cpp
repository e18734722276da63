/*
 * Validates one message and turns the report into printed lines and an exit code. A missing schema
 * ends the check early; otherwise the findings come first, then the test of the message's kind,
 * then the verdict, so the last line sums up the lines above it.
 */
#include "message_check.h"

#include "exit_codes.h"

namespace kestrel::cli {

int checkMessage(const std::string& label, std::string_view bytes, const validation::SchemaSource& schemas,
                 std::ostream& out, std::ostream& err, std::string_view expectedRoot) {
    validation::ValidationReport report;
    try {
        report = validation::validateMessage(bytes, schemas);
    } catch (const validation::SchemaUnavailable& missing) {
        err << "kestrel: " << label << ": " << missing.what() << "\n";
        return kSchemasMissing;
    }
    for (const auto& finding : report.findings) {
        out << label << ": " << validation::describeFinding(finding) << "\n";
    }
    // The report keeps only part of a long list of findings and counts the rest.
    if (report.omittedFindings > 0) {
        out << label << ": ... e mais " << report.omittedFindings << " problemas\n";
    }
    std::string schemaNote;
    if (report.schema && !report.schemaFile.empty()) {
        schemaNote = " (esquema " + report.schemaFile.filename().string() +
                     (report.packageVersion.empty() ? std::string() : ", pacote " + report.packageVersion) +
                     ")";
    }
    const std::string message = report.schema ? report.schema->message + " " : std::string();
    // The added space makes the root match as a whole word: an expected "ABC" does not accept
    // "ABCD 1.00". The test is skipped when no schema was identified, leaving the verdict to
    // valid().
    if (!expectedRoot.empty() && report.schema &&
        !report.schema->message.starts_with(std::string(expectedRoot) + " ")) {
        out << label << ": a mensagem é " << report.schema->message << ", mas este comando envia "
            << expectedRoot << "\n";
        return kInvalidMessage;
    }
    if (report.valid()) {
        out << label << ": " << message << "válida" << schemaNote << "\n";
        return kSuccess;
    }
    // Omitted findings count too: 50 listed and 12 omitted give "62 problemas".
    const auto count = report.findings.size() + report.omittedFindings;
    out << label << ": " << message << "inválida: " << count << (count == 1 ? " problema" : " problemas")
        << schemaNote << "\n";
    return kInvalidMessage;
}

}  // namespace kestrel::cli
