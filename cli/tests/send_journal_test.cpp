// The send record and what a new run of kestrel enviar does with it.
#include "send_journal.h"

#include <gtest/gtest.h>
#include <kestrel/testing/temporary_folder.h>
#include <sys/stat.h>

#include "batch_identity.h"
#include "journal_store.h"

namespace kestrel::cli {
namespace {

// Crosses the recorded state with the resend flag, because nextStep decides from both. The
// dangerous mistake is sending a batch twice, so a state that leaves doubt about arrival gives
// ReportOnly until the user asks for a resend. Sending without the flag is reported, not retried,
// while Unknown with the flag is sent.
TEST(SendJournal, ARunSendsOnlyWhatCertainlyNeverReachedThePortal) {
    struct Case {
        // Empty means that no record exists for the batch, which is how a first run looks; that
        // row expects Send.
        std::optional<SendState> found;
        bool resend;
        NextStep expected;
    };
    const Case cases[] = {
        {std::nullopt, false, NextStep::Send},
        {SendState::NotSent, false, NextStep::Send},
        {SendState::Resend, false, NextStep::Send},
        {SendState::Sending, false, NextStep::ReportOnly},  // a run that stopped during the call
        {SendState::Unknown, false, NextStep::ReportOnly},
        {SendState::Refused, false, NextStep::ReportOnly},
        {SendState::Unknown, true, NextStep::Send},
        {SendState::Refused, true, NextStep::Send},
        {SendState::Received, false, NextStep::Wait},
        {SendState::Received, true, NextStep::Wait},  // received: never sent again
        {SendState::Processed, true, NextStep::ReportOnly},
    };
    for (const auto& c : cases) {
        // The entry stays empty for the first row. In the others, only the state differs, so a
        // failing row points at the handling of that state or of the flag.
        std::optional<JournalEntry> entry;
        if (c.found) {
            entry = JournalEntry{"abc", "lote.xml", 29, 2, *c.found};
        }
        // The message prints the state name and the flag, since the table rows carry no label of
        // their own.
        EXPECT_EQ(nextStep(entry, c.resend), c.expected)
            << (c.found ? std::string(stateName(*c.found)) : "none") << " resend=" << c.resend;
    }
}

// The outcome is read from the returned text alone. Codes -3 and -4 reject a parameter before any
// call. Code -1 covers both sides of the line, so its message decides: no connection or an unknown
// certificate authority means nothing left, while a timeout, a dropped connection or a 404 may
// follow a delivered request and must stay Unknown. Calling one of those NotSent would let
// nextStep send the batch again without being asked.
TEST(SendJournal, OnlyFailuresBeforeTheRequestLeftCountAsNotSent) {
    const std::pair<std::string, CallOutcome> cases[] = {
        {"-3 ERRO: Valor do parâmetro iTipo desconhecido pela kestrel32.dll", CallOutcome::NotSent},
        {"-4 ERRO: Valor do parâmetro iUF desconhecido pela kestrel32.dll", CallOutcome::NotSent},
        {"-1 ERRO: Exception disparada durante transmissão. Mensagem: Não foi possível estabelecer conexão "
         "com o "
         "servidor (Couldn't connect) - URL:https://x",
         CallOutcome::NotSent},
        {"-1 ERRO: Exception disparada durante transmissão. Mensagem: A autoridade de certificação do "
         "servidor é "
         "inválida ou desconhecida: acrescente o certificado dessa autoridade ao arquivo PEM de "
         "KESTREL32_CA_FILE - URL:https://x",
         CallOutcome::NotSent},
        {"-1 ERRO: Exception disparada durante transmissão. Mensagem: A operação excedeu o tempo limite",
         CallOutcome::Unknown},
        {"-1 ERRO: Exception disparada durante transmissão. Mensagem: A conexão com o servidor foi encerrada "
         "de "
         "forma anormal",
         CallOutcome::Unknown},
        {"-1 ERRO: Exception disparada durante transmissão. Mensagem: Not Found (404)", CallOutcome::Unknown},
        {"<?xml version=\"1.0\"?><ns1:TRetLote_GNRE/>", CallOutcome::Answered},
    };
    for (const auto& [text, outcome] : cases) {
        EXPECT_EQ(outcomeOfSendText(text), outcome) << text;
    }
}

TEST(SendJournal, TheSuggestedCommandRepeatsTheRunsOptionsAndRunsAsPrinted) {
    // The path holds a space and an apostrophe on purpose: unquoted, the shell would split it at
    // the space and open a string at the apostrophe.
    JournalEntry entry{"0123abcd", "/home/ana/notas de maio/lote d'água.xml", 29, 2, SendState::Unknown};
    const std::vector<std::string> options{"--certificado", "0", "--versao-dados", "2.00", "--aguardar"};
    // Inside single quotes a shell has no escape, so the apostrophe is written by closing the
    // quotes, adding an escaped one and reopening them: d'água becomes d'\''água. The state is
    // Unknown, so the command must end in --reenviar; without it the next run would only report.
    EXPECT_NE(nextStepAdvice(entry, options)
                  .find("kestrel enviar '/home/ana/notas de maio/lote d'\\''água.xml' --uf 29 --ambiente 2 "
                        "--certificado 0 --versao-dados 2.00 --aguardar --reenviar"),
              std::string::npos)
        << nextStepAdvice(entry, options);

    // A path with no special characters is expected without quotes. The state changes to Received,
    // where the advice is to wait for the result instead of sending again.
    entry.batchFile = "/home/ana/lote.xml";
    entry.state = SendState::Received;
    entry.receipt = "2600000001";
    // --aguardar is named once, whether or not this run had it.
    for (const auto& given : {options, std::vector<std::string>{"--certificado", "0"}}) {
        // The first round passes options that already hold --aguardar, the second does not; both
        // must give the same single mention at the end.
        const auto advice = nextStepAdvice(entry, given);
        EXPECT_NE(advice.find("kestrel enviar /home/ana/lote.xml --uf 29 --ambiente 2 --certificado 0"),
                  std::string::npos)
            << advice;
        // Equal first and last positions rule out a second mention, but would also hold if there
        // were none, as both searches would give npos. The next check closes that gap by requiring
        // the option at the end.
        EXPECT_EQ(advice.find("--aguardar"), advice.rfind("--aguardar")) << advice;
        EXPECT_TRUE(advice.ends_with(" --aguardar")) << advice;
    }
}

TEST(SendJournal, RecordsRoundTripAndRefuseOtherText) {
    // The description has a line break inside it. The record text is one key=value pair per line,
    // so a break written as it stands would cut the value and start a line that is no pair.
    JournalEntry entry{"0123abcd",
                       "/home/ana/lote.xml",
                       29,
                       2,
                       SendState::Received,
                       "2600000001",
                       2000,
                       "100",
                       "Lote recebido\ncom sucesso",
                       "/home/ana/lote-recibo.xml",
                       "",
                       "2026-12-16T10:00:00Z"};
    // Going through both functions checks that the writer and the reader agree on the format,
    // without fixing the whole text here.
    const auto parsed = parseEntry(serializeEntry(entry));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->state, SendState::Received);
    EXPECT_EQ(parsed->receipt, "2600000001");
    EXPECT_EQ(parsed->estimatedMilliseconds, 2000);
    EXPECT_EQ(parsed->description, "Lote recebido com sucesso");  // kept on one line
    EXPECT_EQ(parsed->batchFile, entry.batchFile);
    // Empty text, such as a file cut to nothing, gives no entry instead of one with default
    // values.
    EXPECT_FALSE(parseEntry("").has_value());
    // The header and the other keys look right, but talvez names no state. The whole record is
    // refused, since a guessed state could lead to a second send.
    EXPECT_FALSE(parseEntry("kestrel-envio 1\nhash=x\nuf=29\nambiente=2\nestado=talvez\n").has_value());
}

TEST(SendJournal, TheStoreKeepsOneOwnerOnlyRecordPerBatchAndLocksIt) {
    kestrel::testing::TemporaryFolder folder;
    // The test does not create the envios folder itself; the file found there below shows that the
    // store makes it.
    const JournalStore store(folder.path() / "envios");
    JournalEntry entry{"feed", "lote.xml", 29, 2, SendState::Sending};
    store.save(entry);
    entry.state = SendState::Unknown;
    // Saving again under the same hash and environment replaces the first record: the state read
    // back is Unknown, no longer Sending.
    store.save(entry);
    ASSERT_TRUE(store.find("feed", 2).has_value());
    EXPECT_EQ(store.find("feed", 2)->state, SendState::Unknown);
    EXPECT_FALSE(store.find("feed", 1).has_value());  // another environment is another send
    struct stat status {};
    // The file name joins the hash and the environment, here feed and 2, so one batch can have a
    // separate record for each environment.
    ASSERT_EQ(::stat((folder.path() / "envios" / "feed-2.envio").c_str(), &status), 0);
    // The mask leaves only the permission bits, dropping the file type. 0600 lets the owner read
    // and write and shuts out the group and others.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // The lock is held until the end of the test. A second one for the same batch and environment
    // must fail at once by throwing, even within one process, so that two runs cannot both decide
    // to send.
    const JournalStore::Lock held(store, "feed", 2);
    EXPECT_THROW(JournalStore::Lock(store, "feed", 2), std::runtime_error);

    // A file that exists but cannot be read as a record must throw. Returning nullopt would look
    // the same as a batch never sent, and nextStep answers that with Send.
    folder.write("envios/beef-2.envio", "não é um registro");
    EXPECT_THROW(store.find("beef", 2), std::runtime_error);
}

// The same batch saved again by another editor is the same batch; a changed value is not.
TEST(SendJournal, ABatchIsKnownByItsXmlContentNotItsBytes) {
    const std::string batch =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\" versao=\"2.00\">\n"
        "  <guias><TDadosGNRE versao=\"2.00\"><ufFavorecida>BA</ufFavorecida>"
        "<valorGNRE>10.00</valorGNRE></TDadosGNRE></guias>\n</TLote_GNRE>\n";
    const auto identity = batchIdentity(batch);
    // Replaces every occurrence and resumes after the inserted text. Changing \n to \r\n depends
    // on this: a match at 10 puts the new \n at 11 and the search goes on from 12; starting again
    // at 11 would find that same \n forever.
    const auto replaced = [&batch](std::string_view from, std::string_view to) {
        std::string text = batch;
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
        return text;
    };
    // Each variant changes the bytes but not the XML content, so each must give the identity of
    // the plain batch. Cutting after the first line break removes just the declaration, which
    // stands alone on its line.
    const std::pair<const char*, std::string> same[] = {
        {"CR LF line ends", replaced("\n", "\r\n")},
        {"a byte-order mark", "\xEF\xBB\xBF" + batch},
        {"no declaration", batch.substr(batch.find('\n') + 1)},
        {"another indentation", replaced("\n  ", "\n\t\t")},
        {"a comment", replaced("<guias>", "<!-- revisado --><guias>")},
        {"single quotes", replaced("versao=\"2.00\"", "versao='2.00'")},
    };
    for (const auto& [what, text] : same) {
        EXPECT_EQ(batchIdentity(text), identity) << what;
    }
    // A single changed digit in a value makes another batch, which may be sent.
    EXPECT_NE(batchIdentity(replaced("10.00", "10.01")), identity);
    // A blank next to text inside an element is content, unlike the indentation between elements,
    // so it changes the identity.
    EXPECT_NE(batchIdentity(replaced("<ufFavorecida>BA", "<ufFavorecida> BA")), identity);
    // Not XML: known by its bytes, as every batch was before.
    const std::string broken = "<TLote_GNRE><guias>";
    // The open elements are never closed, so the parser rejects the text and the identity falls
    // back to the hash of the raw bytes.
    EXPECT_EQ(batchIdentity(broken), byteIdentity(broken));
    EXPECT_EQ(byteIdentity(broken), sha256Hex(broken));
}

// The identity is stored in every send journal: a change to how it is computed would make each
// batch sent before look new, and send it again. The values are what enviar records (for the first,
// the same as `xmllint --noblanks --c14n lote.xml | sha256sum`; for the entity, sha256sum of the bytes).
TEST(SendJournal, TheIdentityOfABatchNeverMoves) {
    // This sample mixes what canonical XML has to settle: CR LF line ends, indentation, a
    // declaration, a two-byte UTF-8 character and an escaped ampersand.
    const std::string batch =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\" versao=\"2.00\">\r\n"
        "  <guias>\r\n"
        "    <TDadosGNRE versao=\"2.00\">\r\n"
        "      <ufFavorecida>BA</ufFavorecida>\r\n"
        "      <tipoGnre>0</tipoGnre>\r\n"
        "      <contribuinteEmitente><identificacao><CNPJ>12ABC34501DE35</CNPJ></identificacao>"
        "<razaoSocial>Distribuidora S\xC3\xA3o Jorge &amp; Filhos</razaoSocial></contribuinteEmitente>\r\n"
        "      <itensGNRE><item><receita>100099</receita><valor "
        "tipo=\"11\">10.00</valor></item></itensGNRE>\r\n"
        "      <valorGNRE>10.00</valorGNRE>\r\n"
        "    </TDadosGNRE>\r\n"
        "  </guias>\r\n"
        "</TLote_GNRE>\r\n";
    struct Case {
        const char* what;
        std::string bytes;
        const char* identity;
    };
    // The first two rows expect the same value, as they differ only in what comes before the root
    // element. If a row fails after a change, the computation has to go back to giving the stored
    // value; editing the expected text would hide that old records no longer match.
    const Case cases[] = {
        {"a batch as an editor saves it", batch,
         "b76cabe633df154d6a2405c869c62b5fcbd1f98745fadddffbbcfac0a5704914"},
        // A document type declaration is read past (no DTD is loaded): the content still decides.
        {"with a document type declaration", "<!DOCTYPE TLote_GNRE>" + batch.substr(batch.find('\n') + 1),
         "b76cabe633df154d6a2405c869c62b5fcbd1f98745fadddffbbcfac0a5704914"},
        // An entity reference has no canonical form: known by its bytes.
        {"with an entity reference", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
         "a3426c45c9eec85efd1cf6e90677991ce8d4a731b3f65407d7abe19c6ea031c2"},
        {"CDATA as text; a blank in a leaf kept, between elements dropped",
         "<a><b><![CDATA[1 < 2]]></b><c> </c>\n</a>",
         "4d9fe6cec2bf8021114e413b1b39b7af07564f76b813993ea4693baddcbf8d5d"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(batchIdentity(c.bytes), c.identity) << c.what;
    }
}

// The receipt code picks the state: 100 makes the record Received and keeps the receipt number and
// the estimated time, while 102 makes it Refused.
TEST(SendJournal, AReceiptMakesTheRecordReceivedOrRefused) {
    // Both entries start as Sending, the state that stands while the call is under way.
    JournalEntry entry{"abc", "lote.xml", 29, 2, SendState::Sending};
    applyReceipt(entry, {"100", "Lote recebido com sucesso", "2600000001", 3000});
    EXPECT_EQ(entry.state, SendState::Received);
    EXPECT_EQ(entry.receipt, "2600000001");
    EXPECT_EQ(entry.estimatedMilliseconds, 3000);

    // A refused batch gets no receipt number, so there is nothing to wait for; the code is kept to
    // tell the user why.
    JournalEntry refused{"abc", "lote.xml", 29, 2, SendState::Sending};
    applyReceipt(refused, {"102", "Lote com erro de schema", "", 0});
    EXPECT_EQ(refused.state, SendState::Refused);
    EXPECT_EQ(refused.code, "102");
    EXPECT_TRUE(refused.receipt.empty());
}

}  // namespace
}  // namespace kestrel::cli
