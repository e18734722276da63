#include "payment_file.h"

#include <result_sheets.h>

namespace kestrel::cli {

SavedPaymentFiles savePaymentFilesBeside(std::string_view resultText, const std::filesystem::path& answerFile,
                                         const result_print::FileWriter& write) {
    SavedPaymentFiles saved;
    result_print::ResultGuides result;
    try {
        result = result_print::readResultGuides(resultText);
    } catch (const result_print::ResultReadError&) {
        return saved;  // not a result: the summary already says what came back
    }
    // An answer named without a folder has its payment file named the same way, as the user would.
    const auto folder = answerFile.parent_path();
    for (const auto& file : result_print::writePaymentFiles(
             result, folder, answerFile.stem().string() + "-arquivoPagamento", write)) {
        saved.written.push_back(file.path);
        if (file.what.find("como veio") != std::string::npos) {
            saved.problems.push_back("o texto de arquivoPagamento não é base64: gravado como veio em " +
                                     file.path.string());
        }
    }
    return saved;
}

}  // namespace kestrel::cli
