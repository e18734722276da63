// What opening a batch says about "1.Novo": the batch is composed and compared one guide at a time,
// and must say what composing the whole batch and comparing the two trees says, wherever the
// first difference lies (the root, the guias list, a guide, after the guides) and whichever comes
// first of a difference and a row that does not convert; and the same of a batch opened with its
// guides' elements left out of the tree until each is read.
#include <gtest/gtest.h>

#include <QLocale>

#include "batch/batch_composition.h"
#include "batch/batch_draft.h"
#include "xml/xml_document.h"
#include "xml/xml_equivalence.h"

namespace kestrel::marimba {
namespace {

const QLocale kLocale(QLocale::Portuguese, QLocale::Brazil);
const QDate kToday(2026, 6, 1);

const QByteArray kGuide =
    "<TDadosGNRE versao=\"2.00\"><ufFavorecida>BA</ufFavorecida><tipoGnre>0</tipoGnre></TDadosGNRE>";
const QByteArray kLayout100Guide =
    "<TDadosGNRE versao=\"1.00\"><c01_UfFavorecida>BA</c01_UfFavorecida></TDadosGNRE>";
const QByteArray kBadDateGuide =
    "<TDadosGNRE versao=\"2.00\"><ufFavorecida>RJ</ufFavorecida><dataPagamento>2026-02-30</dataPagamento>"
    "</TDadosGNRE>";

QByteArray Batch(const QByteArray& inside, const QByteArray& versao = "2.00") {
    return "<TLote_GNRE xmlns=\"http://www.gnre.pe.gov.br\" versao=\"" + versao + "\">" + inside +
           "</TLote_GNRE>";
}

// What the whole composed tree says: the failure's text, the difference's path, or nothing.
QString WholeBatchVerdict(const gnre::TXMLTLote_GNRE& opened, std::vector<GuideDraft> guides) {
    RowValues version;
    version.setValue("Versao", opened.versao());
    gnre::TXMLTLote_GNRE composed = gnre::NewBatchDocument();
    try {
        ComposeBatch(version, guides, composed, kLocale, kToday);
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    }
    const auto difference = xml::FirstDifference(opened.element(), composed.element());
    return difference ? difference->path : QString();
}

struct Case {
    const char* name;
    QByteArray batch;
    QString expected;  // in the warning; empty: no warning
};

TEST(ComposeWouldChangeTest, SaysWhatComposingTheWholeBatchWouldSay) {
    const Case cases[] = {
        {"the same batch", Batch("<guias>" + kGuide + kGuide + "</guias>"), ""},
        {"the same batch, its namespace declared with a prefix on the root",
         "<g:TLote_GNRE xmlns:g=\"http://www.gnre.pe.gov.br\" versao=\"2.00\"><g:guias><g:TDadosGNRE "
         "versao=\"2.00\"><g:ufFavorecida>BA</g:ufFavorecida><g:tipoGnre>0</g:tipoGnre></g:TDadosGNRE>"
         "</g:guias></g:TLote_GNRE>",
         ""},
        {"the same batch, comments and instructions between its guides",
         Batch("<guias><!-- primeira -->" + kGuide + "<?marca x?>\n" + kGuide + "</guias>"), ""},
        {"a versao fitted", Batch("<guias>" + kGuide + "</guias>", "2.00 "), "TLote_GNRE"},
        {"an element before guias", Batch("<extra/><guias>" + kGuide + "</guias>"), "TLote_GNRE/extra"},
        {"an element after guias", Batch("<guias>" + kGuide + "</guias><extra/>"), "TLote_GNRE/extra"},
        {"text in guias", Batch("<guias>x" + kGuide + "</guias>"), "TLote_GNRE/guias"},
        {"the third guide differs", Batch("<guias>" + kGuide + kGuide + kLayout100Guide + "</guias>"),
         "TLote_GNRE/guias/TDadosGNRE[3]/c01_UfFavorecida"},
        {"something after the guides", Batch("<guias>" + kGuide + "<extra/></guias>"),
         "TLote_GNRE/guias/extra"},
        {"a difference, then a row that does not convert",
         Batch("<guias>" + kLayout100Guide + kGuide + kBadDateGuide + "</guias>"),
         "guia 3, Guias, DataPagamento: \"2026-02-30\" não é uma data"},
        {"no guide", Batch("<guias/>"), "TLote_GNRE/guias"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto document = xml::XmlDocument::Parse(test.batch, QStringLiteral("lote.xml"));
        const gnre::TXMLTLote_GNRE whole(xml::XmlNode::BindRoot(document, QStringLiteral("TLote_GNRE")));
        EXPECT_EQ(WholeBatchVerdict(whole, ReadGuides(whole)), test.expected);
        // Opening hands in the guides unread, as they are in the file, their elements out of the tree.
        const auto deferred =
            xml::XmlDocument::ParseDeferred(test.batch, QStringLiteral("lote.xml"), DeferredGuides());
        const gnre::TXMLTLote_GNRE opened(xml::XmlNode::BindRoot(deferred, QStringLiteral("TLote_GNRE")));
        const std::vector<GuideDraft> guides = UnreadGuides(opened);
        const std::optional<QString> warning = ComposeWouldChange(opened, guides, kLocale, kToday);
        EXPECT_EQ(warning, ComposeWouldChange(whole, UnreadGuides(whole), kLocale, kToday));
        if (test.expected.isEmpty()) {
            EXPECT_FALSE(warning.has_value()) << warning->toStdString();
        } else {
            ASSERT_TRUE(warning.has_value());
            EXPECT_TRUE(warning->contains(test.expected + u'.') || warning->contains(test.expected + u',') ||
                        warning->contains(test.expected + u' '))
                << warning->toStdString();
        }
        // The drafts stay as they were: composing reads and fits copies of them; the guides' elements
        // are out of the tree again.
        for (const GuideDraft& guide : guides) {
            EXPECT_TRUE(guide.unread.has_value());
            EXPECT_EQ(guide.unread->element()->children, nullptr);
        }
        if (!guides.empty()) {
            EXPECT_EQ(deferred->toBytes(), test.batch);  // saved as opened: the bytes of the file
        }
    }
}

}  // namespace
}  // namespace kestrel::marimba
