// kestrel certificados: the current user's certificate store, from which the library takes the
// client certificate it presents to the GNRE services.
//
//   kestrel certificados listar
//   kestrel certificados importar empresa.pfx [--senha-arquivo F | --senha-stdin]
//   kestrel certificados remover 1
//   kestrel certificados criar-teste PASTA [--cnpj N] [--razao-social NOME] [--senha-arquivo F |
//   --senha-stdin]
//
// Row numbers are the ones the library uses: the index of the forms with a certificate index
// (kestrel ... --certificado N) and the number kept in DefCertificado.res. listar shows the store
// folder's rows, then the certificates on tokens (A3), each marked with where it is.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <kestrel/icp_brasil.h>
#include <kestrel/pki.h>
#include <kestrel/tax_id.h>
#include <openssl/rand.h>

#include "certificate_choice/certificate_list_row.h"
#include "certificate_rows.h"
#include "certificate_warnings.h"
#include "certificates/certificate_fields.h"
#include "certificates/folder_store.h"
#include "certificates/pkcs12_import.h"
#include "certificates/store_error.h"
#include "certificates/store_location.h"
#include "command_help.h"
#include "commands.h"
#include "exit_codes.h"
#include "password_input.h"
#include "portuguese_cli.h"
#include "system/regional_format.h"

namespace kestrel::cli {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kTestCaFile = "ac-teste.pem";
constexpr const char* kTestCertificateFile = "empresa-teste.pfx";

// Columns as a terminal shows them: UTF-8 characters, not bytes, decide the width.
std::size_t displayWidth(const std::string& text) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: "Até" is four
    // bytes but three columns.
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void printTable(std::ostream& out, const std::vector<std::vector<std::string>>& lines) {
    // The first line sets the number of columns, so lines must not be empty and no later line may
    // have more cells than the first. The table is read twice, once for the widths and once to
    // print.
    std::vector<std::size_t> widths(lines.front().size(), 0);
    for (const auto& line : lines) {
        for (std::size_t column = 0; column < line.size(); ++column) {
            widths[column] = std::max(widths[column], displayWidth(line[column]));
        }
    }
    for (const auto& line : lines) {
        std::string text;
        for (std::size_t column = 0; column < line.size(); ++column) {
            text += line[column];
            // Two spaces separate columns: under "Linha", five wide, the cell "0" gets 5 - 1 + 2 =
            // 6 spaces. The last cell is not padded, so no blanks are added at the end of a line.
            if (column + 1 < line.size()) {
                text += std::string(widths[column] - displayWidth(line[column]) + 2, ' ');
            }
        }
        out << text << "\n";
    }
}

// The order must match the header row in list, which appends the place as an eighth cell after
// these seven.
std::vector<std::string> columnsOf(std::size_t row, const CertificateListRow& shown) {
    return {std::to_string(row), shown.serialNumber, shown.subjectName, shown.issuerName,
            shown.validFrom,     shown.validTo,      shown.privateKey};
}

CertificateListRow rowOf(const X509& certificate, bool hasPrivateKey) {
    return makeCertificateListRow(certificates::readCertificateFields(certificate), hasPrivateKey,
                                  RegionalFormat::ofEnvironment());
}

CertificateListRow rowOf(const CertificateRowView& row) {
    return rowOf(*row.certificate, row.hasPrivateKey);
}

std::uint64_t randomSerial() {
    std::uint64_t serial = 0;
    RAND_bytes(reinterpret_cast<unsigned char*>(&serial), sizeof serial);
    // The shift clears the top bit and the OR sets the lowest, giving an odd number from 1 to 2^63
    // - 1: 8 becomes 4, then 5.
    return (serial >> 1) | 1;  // positive and never zero
}

// The --cnpj of a test certificate, in either form and with or without its mask, checked as
// the Receita Federal checks it: a certificate for a number no company can have would only
// fail later, at the simulator's certificate check.
std::string testCnpj(const std::string& typed) {
    // The certificate gets the normalized form, while error messages quote what was typed. Shape
    // is checked before the check digits, so the second message can count on the first 12
    // characters being there. For 11222333000180 it reports that 112223330001 gives 81.
    const std::string cnpj = tax_id::normalize(typed);
    if (tax_id::kindOf(cnpj) != tax_id::Kind::Cnpj) {
        throw UsageError("--cnpj: '" + typed +
                         "' não é um CNPJ: são 14 caracteres, 12 letras ou algarismos e 2 dígitos "
                         "verificadores (por exemplo 11222333000181 ou 12.ABC.345/01DE-35)");
    }
    if (!tax_id::isValidCnpj(cnpj)) {
        throw UsageError("--cnpj: os dígitos verificadores de '" + typed + "' estão errados (para " +
                         cnpj.substr(0, 12) + " o cálculo dá " + *tax_id::cnpjCheckDigits(cnpj) + ")");
    }
    return cnpj;
}

// declare builds the option tree and binds options to the fields below, CLI11 fills them while
// parsing, and run then sees which subcommand was parsed and calls its method. The object must
// therefore stay alive and in place from declare to run. Failures of the store or of files end as
// a message and kFileError, usage mistakes as UsageError.
class CertificadosCommand final : public Command {
public:
    std::string name() const override { return "certificados"; }
    std::string description() const override {
        return "Gerencia o repositório de certificados do usuário (importar, listar, remover), de onde a "
               "biblioteca tira o certificado do cliente";
    }

    void declare(CLI::App& command) override {
        // Zero subcommands is accepted by the parser so that run can answer with its own message
        // listing the choices; two are refused.
        command.require_subcommand(0, 1);
        command.footer(
            "Repositório: $KESTREL32_CERT_STORE ou ${XDG_DATA_HOME:-~/.local/share}/kestrel32/MY.\n"
            "Erros do arquivo ou do repositório (senha incorreta, certificado repetido, linha inexistente, "
            "arquivo ilegível) terminam com o código 5.\n\n" +
            helpFooter({.examples = {"kestrel certificados importar empresa.pfx",
                                     "kestrel certificados listar", "kestrel certificados criar-teste teste"},
                        .exitCodes = {0, 2, 5},
                        .ownWords = {{0, "feito"}}}));

        listar_ =
            subcommand(command, "listar",
                       "Lista os certificados: número da linha, as colunas da janela de seleção e onde "
                       "está (repositório, ou token A3 com o seu nome e série); os dos tokens vêm depois "
                       "dos do repositório");

        importar_ =
            subcommand(command, "importar",
                       "Importa um certificado A1 (PKCS#12: .pfx ou .p12) com a sua chave privada; a senha é "
                       "pedida no terminal, sem eco");
        importar_->add_option("ARQUIVO", pkcs12File_, "Arquivo .pfx ou .p12")->required();
        declarePasswordOptions(*importar_);

        remover_ =
            subcommand(command, "remover", "Remove o certificado da linha N; as linhas seguintes sobem uma");
        remover_->add_option("N", rowText_, "Número da linha (kestrel certificados listar)")->required();

        criarTeste_ =
            subcommand(command, "criar-teste",
                       "Cria em PASTA uma AC de teste (ac-teste.pem) e um certificado e-CNPJ de teste "
                       "(empresa-teste.pfx), para usar com o gnre-sim; não serve no Portal GNRE");
        criarTeste_->add_option("PASTA", testFolder_, "Pasta onde os arquivos são criados")->required();
        // capture_default_str puts the field's current value in the help, so the defaults must be
        // set before declare runs.
        criarTeste_
            ->add_option("--cnpj", cnpj_,
                         "CNPJ do contribuinte de teste, numérico ou alfanumérico, com ou sem máscara; vai "
                         "no nome comum "
                         "(RAZÃO SOCIAL:CNPJ) e no campo 2.16.76.1.3.3 do certificado, como num e-CNPJ")
            ->type_name("CNPJ")
            ->capture_default_str();
        criarTeste_->add_option("--razao-social", companyName_, "Razão social do contribuinte de teste")
            ->type_name("NOME")
            ->capture_default_str();
        declarePasswordOptions(*criarTeste_);
    }

    int run(const CommandEnvironment& environment) override {
        try {
            // The store is constructed before any dispatch, even for criar-teste, which does not
            // use it, so a failure here ends that command as well. Its warnings go to the error
            // stream; the callback refers to environment, which outlives this local store.
            certificates::FolderStore store(certificates::userStoreLocation(),
                                            [&](const std::string& warning) {
                                                environment.err << "kestrel: aviso: " << warning << "\n";
                                            });
            if (listar_->parsed()) {
                return list(store, environment);
            }
            if (importar_->parsed()) {
                return import(store, environment);
            }
            if (remover_->parsed()) {
                return remove(store, environment);
            }
            if (criarTeste_->parsed()) {
                return createTestCertificate(environment);
            }
            throw UsageError("certificados: informe o que fazer: listar, importar, remover ou criar-teste");
        } catch (const UsageError&) {
            // This handler comes first so that a usage mistake goes on to the caller and is not
            // turned into kFileError by the next one.
            throw;
        } catch (const std::runtime_error& error) {  // the store, a file, the PKI
            // File system exceptions derive from std::runtime_error and end here. A
            // std::logic_error such as std::out_of_range does not, and passes on to the caller.
            environment.err << "kestrel: " << error.what() << "\n";
            return kFileError;
        }
    }

private:
    static CLI::App* subcommand(CLI::App& parent, const std::string& name, const std::string& description) {
        CLI::App* child = parent.add_subcommand(name, description);
        usePortugueseInSubcommand(*child);
        return child;
    }

    // importar and criar-teste both bind these options to the same password_, which works because
    // at most one subcommand is parsed per run. The two sources exclude each other; with neither,
    // password_ keeps its defaults.
    void declarePasswordOptions(CLI::App& command) {
        auto* file = command
                         .add_option("--senha-arquivo", password_.file,
                                     "Lê a senha da primeira linha deste arquivo (para scripts)")
                         ->type_name("ARQUIVO");
        auto* input = command.add_flag("--senha-stdin", password_.standardInput,
                                       "Lê a senha da primeira linha da entrada padrão (para scripts)");
        file->excludes(input);
    }

    // The folder's rows, then the tokens' (kestrel32 numbers them so), each with where it is.
    int list(const certificates::FolderStore& store, const CommandEnvironment& environment) const {
        // One snapshot serves the whole listing, so a token plugged in or removed meanwhile cannot
        // make the table and the warnings disagree on row numbers.
        const CertificateRows rows = readCertificateRows(store, certificates::processTokenKeys());
        environment.out << "Repositório: " << store.folder().string() << "\n";
        // Reported before the empty check, so a user whose token is missing learns the reason even
        // when there is no row to show.
        for (const certificates::UnusableModule& module : rows.unusableModules) {
            environment.err << "kestrel: aviso: o módulo PKCS#11 " << module.modulePath
                            << " não pôde ser usado (" << module.reason << "); os tokens dele não aparecem\n";
        }
        if (rows.size() == 0) {
            environment.out << "Nenhum certificado. Importe um A1 com: kestrel certificados importar "
                               "ARQUIVO.pfx, ou conecte o token ou o cartão do certificado A3\n";
            return kSuccess;
        }
        std::vector<std::vector<std::string>> lines{{"Linha", "Certificado ID", "Empresa Certificada",
                                                     "Empresa Certificadora", "Válidade De", "Válido Até",
                                                     "Chave Privada", "Onde"}};
        for (std::size_t number = 0; number < rows.size(); ++number) {
            const CertificateRowView row = rows.row(number);
            std::vector<std::string> columns = columnsOf(number, rowOf(row));
            columns.push_back(rowPlace(row));
            lines.push_back(std::move(columns));
        }
        printTable(environment.out, lines);
        const std::time_t now = std::time(nullptr);
        for (std::size_t number = 0; number < rows.size(); ++number) {
            const CertificateRowView row = rows.row(number);
            // row leaves keyProblem empty for token rows, so this message concerns folder rows.
            // Problems go to the error stream after the table and do not change the exit code.
            if (!row.keyProblem.empty()) {
                environment.err << "kestrel: linha " << number << ": " << row.keyProblem << "\n";
            }
            for (const std::string& warning : certificateWarnings(*row.certificate, now)) {
                environment.err << "kestrel: aviso: linha " << number << ": " << warning << "\n";
            }
        }
        return kSuccess;
    }

    int import(certificates::FolderStore& store, const CommandEnvironment& environment) {
        // Checked first so that nobody types a password for a file that is not there.
        if (!fs::exists(pkcs12File_)) {
            environment.err << "kestrel: o arquivo '" << pkcs12File_ << "' não existe\n";
            return kFileError;
        }
        std::string password = readPassword(password_, "Senha do arquivo " + pkcs12File_ + ": ");
        std::size_t row = 0;
        try {
            // The password is wiped on both ways out of the import: the handler wipes it and
            // rethrows, and the normal path wipes it right after.
            row = certificates::importPkcs12File(store, pkcs12File_, password);
        } catch (...) {
            forgetPassword(password);
            throw;
        }
        forgetPassword(password);
        // The import gives back just a row number, so the store is read again to describe what was
        // really stored. Folder rows come first in the listing too, so the number printed is the
        // one listar shows.
        const std::vector<certificates::StoredCertificate> entries = store.enumerate();
        const certificates::StoredCertificate& added = entries.at(row);
        const CertificateListRow shown = rowOf(*added.certificate, added.hasPrivateKey());
        environment.out << "Importado na linha " << row << ": " << shown.subjectName << " (emitido por "
                        << shown.issuerName << ", válido até " << shown.validTo << ")\n";
        if (!added.hasPrivateKey()) {
            environment.err
                << "kestrel: o arquivo não trazia chave privada; este certificado não poderá autenticar "
                   "a conexão\n";
        }
        for (const std::string& warning : certificateWarnings(*added.certificate, std::time(nullptr))) {
            environment.err << "kestrel: aviso: " << warning << "\n";
        }
        return kSuccess;
    }

    int remove(certificates::FolderStore& store, const CommandEnvironment& environment) const {
        // The lower bound of 0 matters for the cast to size_t below, where a negative number would
        // become a huge row. The removal acts on the folder store alone, not on tokens.
        const int row = parseInteger("N", rowText_, 0, std::numeric_limits<int>::max());
        const fs::path removed = store.remove(static_cast<std::size_t>(row));
        environment.out << "Removido o certificado da linha " << row << " (" << removed.string() << ")\n";
        // After the removal the old number is below the new count just when another folder entry
        // followed. Of three entries, removing row 1 leaves two and 1 < 2 prints the notice;
        // removing row 2 leaves two and prints nothing.
        if (static_cast<std::size_t>(row) < store.enumerate().size()) {
            environment.out
                << "As linhas seguintes subiram uma posição: um índice ou DefCertificado.res que as "
                   "indicava passa a indicar outro certificado.\n";
        }
        return kSuccess;
    }

    int createTestCertificate(const CommandEnvironment& environment) {
        // The number, the existing files and the password are dealt with before the folder is
        // created, so a refusal at these steps leaves the disk as it was.
        const std::string cnpj = testCnpj(cnpj_);
        const fs::path folder(testFolder_);
        for (const char* name : {kTestCaFile, kTestCertificateFile}) {
            if (fs::exists(folder / name)) {
                environment.err << "kestrel: '" << (folder / name).string()
                                << "' já existe; nada foi criado (remova-o ou escolha outra pasta)\n";
                return kFileError;
            }
        }
        std::string password =
            readPassword(password_, std::string("Senha para o arquivo ") + kTestCertificateFile + ": ");
        fs::create_directories(folder);

        // This key signs both certificates and is never written, so no further certificate can be
        // issued under the same CA afterwards; another run makes a new CA.
        const pki::PrivateKey caKey = pki::PrivateKey::generate();
        // Valid for five years of 365 days against one year for the certificate below, so the CA
        // does not expire first.
        const pki::Certificate ca =
            pki::issueSelfSigned({.subject = {.commonName = "AC KESTREL TESTE",
                                              .organization = "Kestrel - somente para testes",
                                              .extraFields = {{"C", "BR"}}},
                                  .serial = randomSerial(),
                                  .notAfter = 5 * 365 * 24h,
                                  .usage = pki::Usage::CertificateAuthority},
                                 caKey);
        const pki::PrivateKey key = pki::PrivateKey::generate();
        // With the defaults the common name is EMPRESA DE TESTE LTDA:11222333000181. The same
        // number goes in otherNames under the ICP-Brasil OID. The CA signs with caKey, while key
        // belongs to the taxpayer.
        const pki::Certificate taxpayer = pki::issue(
            {.subject = {.commonName = companyName_ + ":" + cnpj,
                         .organization = "ICP-Brasil",
                         .extraFields = {{"C", "BR"}, {"OU", "Certificado de TESTE - sem valor legal"}}},
             .serial = randomSerial(),
             .notAfter = 365 * 24h,
             .otherNames = {{pki::kIcpBrasilCnpjOid, cnpj}},
             .usage = pki::Usage::Client},
            key, ca, caKey);

        pki::writeFile(folder / kTestCaFile, ca.toPem());
        try {
            pki::writeFile(folder / kTestCertificateFile,
                           pki::toPkcs12(key, taxpayer, {ca}, password, companyName_), true);
        } catch (const pki::PkiError&) {
            // A CA without its certificate would only make the next try say "já existe".
            std::error_code ignored;
            // The error_code form does not throw, so a failed clean-up cannot replace the PkiError
            // that is being passed on.
            fs::remove(folder / kTestCaFile, ignored);
            throw;
        }
        forgetPassword(password);
        environment.out << "Criados:\n  " << (folder / kTestCaFile).string()
                        << "  (AC de teste; no simulador: "
                        << "gnre-sim --client-ca " << (folder / kTestCaFile).string() << ")\n  "
                        << (folder / kTestCertificateFile).string() << "  (" << companyName_ << ":" << cnpj
                        << "; importe com: kestrel certificados importar "
                        << (folder / kTestCertificateFile).string() << ")\n";
        return kSuccess;
    }

    // Null until declare sets them; the pointers refer to apps owned by the parent command, so run
    // must come after declare.
    CLI::App* listar_ = nullptr;
    CLI::App* importar_ = nullptr;
    CLI::App* remover_ = nullptr;
    CLI::App* criarTeste_ = nullptr;
    std::string pkcs12File_;
    std::string rowText_;
    std::string testFolder_;
    // Must itself satisfy testCnpj, or criar-teste without --cnpj would fail: for 112223330001 the
    // check digits are 8 and 1.
    std::string cnpj_ = "11222333000181";
    std::string companyName_ = "EMPRESA DE TESTE LTDA";
    PasswordSource password_;
};

}  // namespace

// The class has internal linkage, so callers reach it through this function and the Command
// interface.
std::unique_ptr<Command> makeCertificadosCommand() {
    return std::make_unique<CertificadosCommand>();
}

}  // namespace kestrel::cli
