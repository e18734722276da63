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
    for (const auto& problem : result.problems) {
        if (problem.starts_with("arquivoPagamento")) {
            saved.problems.push_back(problem);
        }
    }
    const auto count = result.paymentFiles.size();
    for (std::size_t i = 0; i < count; ++i) {
        const auto suffix = count == 1 ? std::string() : "-" + std::to_string(i + 1);
        auto file = answerFile;
        file.replace_filename(answerFile.stem().string() + "-arquivoPagamento" + suffix + ".txt");
        write(file, result.paymentFiles[i]);
        saved.written.push_back(std::move(file));
    }
    return saved;
}

}  // namespace kestrel::cli
