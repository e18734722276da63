// kestrel guia-pdf: the printable guides of a batch result.
//
//   kestrel guia-pdf lote-resultado.xml --saida guias/
//
// One PDF per payable guide (guia-1.pdf, guia-2.pdf... by the guide's position in the result),
// drawn by the same renderer as gnre-sim's pdfGuias: the three copies of the guide on one A4
// page, each with the linha digitável, the ITF bar code of the 44 digits and, for a guide
// payable by PIX, its QR code. When the result carries pdfGuias or arquivoPagamento, the
// portal's files are saved too, byte for byte as they came (pdfGuias.pdf,
// arquivoPagamento.txt, or -1, -2... when there are several).
#include <guide_files.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "command_help.h"
#include "commands.h"
#include "exit_codes.h"
#include "guide_pdf_writer.h"
#include "input_file.h"
#include "output_file.h"
#include "portuguese_cli.h"

namespace kestrel::cli {
namespace {

namespace fs = std::filesystem;

class GuiaPdfCommand final : public Command {
public:
    std::string name() const override { return "guia-pdf"; }
    std::string description() const override {
        return "Gera o PDF de cada guia de um resultado de lote (TResultLote_GNRE): as três vias numa "
               "folha A4, com a linha digitável, o código de barras e o QR code do PIX; grava os pdfGuias e "
               "o arquivoPagamento do portal como vieram";
    }

    void declare(CLI::App& command) override {
        command.add_option("RESULTADO", result_, "Arquivo do resultado TResultLote_GNRE (obrigatório)")
            ->type_name("RESULTADO.xml");
        command
            .add_option("--saida", folder_,
                        "Pasta onde os PDFs são gravados, criada se não existir (obrigatório)")
            ->type_name("PASTA");
        command.footer(helpFooter(
            {.examples = {"kestrel guia-pdf lote-resultado.xml --saida guias"},
             .exitCodes = {0, 2, 5, 10},
             .ownWords = {
                 {0, "PDFs gravados na pasta de --saida"},
                 {1,
                  "falha interna do kestrel, ou o gerador de PDF (kestrel-guia-pdf.so) falta ou não carrega"},
                 {10, "nenhuma guia com código de barras no resultado, ou o arquivo não é um resultado"}}}));
    }

    int run(const CommandEnvironment& environment) override {
        if (result_.empty() || folder_.empty()) {
            throw UsageError(
                "guia-pdf: informe o resultado e a pasta (kestrel guia-pdf resultado.xml --saida PASTA)");
        }
        try {
            return write(environment);
        } catch (const result_print::ResultReadError& error) {
            environment.err << "kestrel: " << result_ << ": " << error.what() << "\n";
            return kInvalidMessage;
        } catch (const GuidePdfModuleError& error) {
            environment.err << "kestrel: " << error.what() << "\n";
            return kInternalError;
        } catch (const std::invalid_argument& error) {  // the renderer refused a sheet
            environment.err << "kestrel: " << error.what() << "\n";
            return kInvalidMessage;
        } catch (const std::runtime_error& error) {
            environment.err << "kestrel: " << error.what() << "\n";
            return kFileError;
        }
    }

private:
    int write(const CommandEnvironment& environment) const {
        const GuidePdfWriter writeGuidePdfs = guidePdfWriter();  // before anything is made
        const auto guides = result_print::readResultGuides(readInputFile(result_, kLargestMessageFile));
        std::error_code error;
        fs::create_directories(folder_, error);
        if (error) {
            throw std::runtime_error("não foi possível criar " + folder_ + ": " + error.message());
        }
        const auto writeFile = [](const fs::path& file, std::string_view bytes) { replaceFile(file, bytes); };
        auto written = writeGuidePdfs(guides, folder_, writeFile);
        const auto payment = result_print::writePaymentFiles(guides, folder_, "arquivoPagamento", writeFile);
        for (const auto& file : written) {
            environment.out << file.what << ": " << file.path.string() << "\n";
        }
        for (const auto& file : payment) {
            environment.out << file.what << ": " << file.path.string() << "\n";
        }
        for (const auto& note : guides.notPrinted) {
            environment.out << note << "; sem PDF\n";
        }
        for (const auto& problem : guides.problems) {
            environment.err << "kestrel: " << problem << "\n";
        }
        if (written.empty()) {
            environment.err << "kestrel: nenhuma guia com código de barras em " << result_ << "\n";
            return kInvalidMessage;
        }
        return kSuccess;
    }

    std::string result_;
    std::string folder_;
};

}  // namespace

std::unique_ptr<Command> makeGuiaPdfCommand() {
    return std::make_unique<GuiaPdfCommand>();
}

}  // namespace kestrel::cli
