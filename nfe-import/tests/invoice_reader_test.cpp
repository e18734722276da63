#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <kestrel/nfe_import/invoice.h>
#include <kestrel/nfe_import/invoice_schema.h>
#include <kestrel/testing/shared_material.h>

#include "nfe_builder.h"

namespace kestrel::nfe_import {
namespace {

std::string sample(const std::string& name) {
    std::ifstream in(kestrel::testing::sharedNfeFolder() / "samples" / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(InvoiceReader, ReadsTheThreePublicSamples) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_NFE();
    const Invoice toBahia = readInvoice(sample("NFe.xml"));
    EXPECT_EQ(toBahia.layout, "3.10");
    EXPECT_EQ(toBahia.chave, "35151258716523000119550010000000011001800826");
    EXPECT_EQ(toBahia.numero, "1");
    EXPECT_EQ(toBahia.dataEmissao, "2015-12-17");
    EXPECT_EQ(toBahia.emitente.cnpj, "58716523000119");
    EXPECT_EQ(toBahia.emitente.uf, "SP");
    EXPECT_EQ(toBahia.destinatario.cpf, "02456422287");
    EXPECT_EQ(toBahia.destinatario.uf, "BA");
    EXPECT_EQ(toBahia.totals.vICMSUFDest, 4000);
    EXPECT_EQ(toBahia.totals.vFCPUFDest, 2000);
    ASSERT_FALSE(toBahia.warnings.empty());
    EXPECT_NE(toBahia.warnings.front().find("3.10"), std::string::npos);

    const Invoice toSaoPaulo = readInvoice(sample("nfe_4.0.xml"));
    EXPECT_EQ(toSaoPaulo.emitente.iest, "0914567891113");
    EXPECT_EQ(toSaoPaulo.totals.vICMSUFDest, 245);
    EXPECT_EQ(toSaoPaulo.cStat, "100");

    const Invoice noGuide = readInvoice(sample("nfe_layout4_com_prot.xml"));
    EXPECT_EQ(noGuide.indFinal, "0");
    EXPECT_EQ(noGuide.destinatario.ie, "112006603110");
    EXPECT_EQ(noGuide.cStat, "100");
}

TEST(InvoiceReader, WarnsWhenTheTotalsDisagreeWithTheItems) {
    testing::NfeBuilder nfe;
    nfe.items = {{"10.00", "1.00", "", ""}, {"5.00", "", "", ""}};
    EXPECT_TRUE(readInvoice(nfe.xml()).warnings.empty());
    nfe.vST = "16.00";
    const auto invoice = readInvoice(nfe.xml());
    EXPECT_EQ(invoice.totals.vST, 1600);
    EXPECT_EQ(invoice.itemSums.vST, 1500);
    ASSERT_EQ(invoice.warnings.size(), 1u);
    EXPECT_NE(invoice.warnings.front().find("vST (16.00) difere da soma dos itens (15.00)"),
              std::string::npos);
}

TEST(InvoiceReader, AProtocolOfAnotherKeyIsWarnedOf) {
    testing::NfeBuilder nfe;
    nfe.withProtocol = true;
    const auto own = readInvoice(nfe.xml());
    EXPECT_EQ(own.protocolKey, nfe.chave);
    EXPECT_TRUE(own.warnings.empty());
    nfe.protocolKey = "35260611222333000181550010000045221000045124";
    const auto other = readInvoice(nfe.xml());
    EXPECT_EQ(other.chave, "35260611222333000181550010000045121000045128");  // the invoice's own key
    ASSERT_EQ(other.warnings.size(), 1u);
    EXPECT_NE(other.warnings.front().find("chNFe 35260611222333000181550010000045221000045124) difere"),
              std::string::npos)
        << other.warnings.front();
}

TEST(InvoiceReader, RefusesWhatIsNotASafeNfe) {
    const testing::NfeBuilder nfe;
    const std::string good = nfe.xml();
    const std::string withDoctype =
        "<?xml version=\"1.0\"?><!DOCTYPE NFe [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" +
        good.substr(good.find("<NFe"));
    const struct {
        const char* defect;
        std::string bytes;
    } cases[] = {
        {"doctype with an external entity", withDoctype},
        {"not well formed", good.substr(0, good.size() / 2)},
        {"another root", "<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\"/>"},
        {"bigger than any invoice", good + std::string(kMaxInvoiceBytes, ' ')},
        {"layout 2.00",
         [&] {
             std::string old = good;
             old.replace(old.find("versao=\"4.00\""), 13, "versao=\"2.00\"");
             return old;
         }()},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(readInvoice(c.bytes), InvoiceError) << c.defect;
    }
}

TEST(InvoiceReader, AmountsAreExactCents) {
    const struct {
        const char* text;
        Cents cents;
    } amounts[] = {{"0", 0}, {"2.45", 245}, {"40.5", 4050}, {"13.2000", 1320}, {"1000.00", 100000}};
    for (const auto& a : amounts) {
        EXPECT_EQ(parseCents(a.text), a.cents) << a.text;
        EXPECT_EQ(parseCents(formatCents(a.cents)), a.cents);
    }
    for (const char* bad : {"1,50", "-1.00", "1.005", "abc", ".", "1e3"}) {
        EXPECT_THROW(parseCents(bad), InvoiceError) << bad;
    }
    EXPECT_EQ(formatCents(5), "0.05");
}

}  // namespace
}  // namespace kestrel::nfe_import

namespace kestrel::nfe_import {
namespace {

std::filesystem::path package(const char* name) {
    return kestrel::testing::sharedNfeFolder() / "xsd" / name;
}

TEST(InvoiceSchema, TheSamplesAgainstBothPackages) {
    KESTREL_GTEST_SKIP_WITHOUT_SHARED_NFE();
    for (const char* name : {"PL_009_V4", "PL_010_V1.30"}) {
        if (!std::filesystem::exists(package(name) / "DFeTiposBasicos_v1.00.xsd") &&
            std::string(name) == "PL_010_V1.30") {
            // The shared copy of PL_010 lacks a file its main schema includes: the check says which.
            try {
                checkInvoiceSchema(sample("nfe_layout4_com_prot.xml"), package(name));
                ADD_FAILURE() << "an incomplete package was used";
            } catch (const InvoiceError& error) {
                EXPECT_NE(std::string(error.what()).find("DFeTiposBasicos_v1.00.xsd"), std::string::npos)
                    << error.what();
            }
            continue;
        }
        const auto valid = checkInvoiceSchema(sample("nfe_layout4_com_prot.xml"), package(name));
        EXPECT_EQ(valid.schemaFile.filename(), "procNFe_v4.00.xsd");
        EXPECT_TRUE(valid.problems.empty()) << name << ": " << valid.problems.front();
    }
    // The DIFAL sample to SP misses PL_009 on details (a 12-digit CPF among them): a warning to show.
    const auto faulty = checkInvoiceSchema(sample("nfe_4.0.xml"), package("PL_009_V4"));
    ASSERT_FALSE(faulty.problems.empty());
    bool namesTheCpf = false;
    for (const auto& problem : faulty.problems) {
        namesTheCpf = namesTheCpf || problem.find("CPF") != std::string::npos;
    }
    EXPECT_TRUE(namesTheCpf) << faulty.problems.front();
    // A built bare NFe takes the NFe schema (and misses it: it has only what the guides need).
    const auto bare = checkInvoiceSchema(testing::NfeBuilder().xml(), package("PL_009_V4"));
    EXPECT_EQ(bare.schemaFile.filename(), "nfe_v4.00.xsd");
    EXPECT_FALSE(bare.problems.empty());
    EXPECT_THROW(checkInvoiceSchema(sample("NFe.xml"), kestrel::testing::sharedNfeFolder()), InvoiceError);
}

}  // namespace
}  // namespace kestrel::nfe_import
