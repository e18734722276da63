// The batch behind marimba's request tab, without a window: which entry the grids show, what adding
// and removing do to it, and what composing writes for entries that are left empty.
#include <gtest/gtest.h>

#include <QLocale>

#include "batch/batch_composition.h"
#include "batch/batch_editor.h"
#include "batch/batch_fields.h"

namespace kestrel::marimba {
namespace {

// The grids of the request tab as plain rows.
struct Grids {
    RowValues version{QStringList{"Versao"}};
    RowValues guias{KeysOf(GridId::Guias)}, emitter{KeysOf(GridId::Emitter)},
        emitterId{KeysOf(GridId::EmitterId)};
    RowValues item{KeysOf(GridId::Item)}, documentoOrigem{KeysOf(GridId::DocumentoOrigem)};
    RowValues referencia{KeysOf(GridId::Referencia)}, valor{KeysOf(GridId::Valor)};
    RowValues addressee{KeysOf(GridId::Addressee)}, addresseeId{KeysOf(GridId::AddresseeId)};
    RowValues campoExtra{KeysOf(GridId::CampoExtra)};
    BatchGrids rows() {
        return BatchGrids{version,    guias, emitter,   emitterId,   item,      documentoOrigem,
                          referencia, valor, addressee, addresseeId, campoExtra};
    }
};

// Takes the grids in, applies `change`, shows the result: what the window does on every click.
template <typename Change>
void Click(BatchEditor& batch, Grids& grids, Change change) {
    BatchGrids rows = grids.rows();
    batch.take(rows);
    change(batch);
    batch.show(rows);
}

QString Compose(BatchEditor& batch, Grids& grids) {
    BatchGrids rows = grids.rows();
    batch.take(rows);
    gnre::TXMLTLote_GNRE lote = gnre::NewBatchDocument();
    ComposeBatch(grids.version, batch.guides(), lote, QLocale(QLocale::Portuguese, QLocale::Brazil),
                 QDate(2026, 6, 1));
    return QString::fromUtf8(lote.document().toBytes());
}

TEST(BatchEditorTest, AddRemoveAndSelectKeepOneEntryInView) {
    BatchEditor batch;
    Grids grids;
    grids.guias.setValue("UfFavorecida", "BA");
    grids.emitterId.setValue("CNPJ", "12ABC34501DE35");
    grids.item.setValue("Receita", "100099");
    Click(batch, grids, [](BatchEditor& b) { b.addGuide(); });
    EXPECT_EQ(batch.guide().index, 1);
    EXPECT_EQ(batch.guide().count, 2);
    // A new guide: versao 2.00 and the emitter of the one before; nothing else.
    EXPECT_EQ(grids.guias.value("Versao"), "2.00");
    EXPECT_EQ(grids.guias.value("UfFavorecida"), "");
    EXPECT_EQ(grids.emitterId.value("CNPJ"), "12ABC34501DE35");
    EXPECT_EQ(grids.item.value("Receita"), "");
    grids.guias.setValue("UfFavorecida", "RJ");

    Click(batch, grids, [](BatchEditor& b) { b.selectGuide(-5); });  // clamped
    EXPECT_EQ(batch.guide().index, 0);
    EXPECT_EQ(grids.guias.value("UfFavorecida"), "BA");
    EXPECT_EQ(grids.item.value("Receita"), "100099");
    Click(batch, grids, [](BatchEditor& b) { b.selectGuide(99); });
    EXPECT_EQ(grids.guias.value("UfFavorecida"), "RJ");

    // Removing the last guide shows the one before; the only one left stays.
    Click(batch, grids, [](BatchEditor& b) { b.removeGuide(); });
    EXPECT_EQ(batch.guide().count, 1);
    EXPECT_EQ(grids.guias.value("UfFavorecida"), "BA");
    Click(batch, grids, [](BatchEditor& b) { b.removeGuide(); });
    EXPECT_EQ(batch.guide().count, 1);
    EXPECT_EQ(grids.guias.value("UfFavorecida"), "BA");

    // Items, valores and campos extras belong to the guide and item in view.
    Click(batch, grids, [](BatchEditor& b) { b.addValor(); });
    EXPECT_EQ(batch.valor().count, 2);
    Click(batch, grids, [](BatchEditor& b) { b.addItem(); });
    EXPECT_EQ(batch.item().index, 1);
    EXPECT_EQ(batch.valor().count, 1);
    Click(batch, grids, [](BatchEditor& b) { b.selectItem(0); });
    EXPECT_EQ(batch.valor().count, 2);
}

TEST(BatchEditorTest, AppendedGuidesFollowTheLastAndShowTheFirstOfThem) {
    BatchEditor batch;
    Grids grids;
    grids.guias.setValue("UfFavorecida", "BA");
    std::vector<GuideDraft> imported(2, EmptyGuide());
    imported[0].guias.setValue("UfFavorecida", "SP");
    imported[1].guias.setValue("UfFavorecida", "MG");
    Click(batch, grids, [&](BatchEditor& b) { b.appendGuides(imported); });
    EXPECT_EQ(batch.guide().index, 1);
    EXPECT_EQ(batch.guide().count, 3);
    EXPECT_EQ(grids.guias.value("UfFavorecida"), "SP");
    Click(batch, grids, [](BatchEditor& b) { b.appendGuides({}); });
    EXPECT_EQ(batch.guide().count, 3);
}

// Entries left empty write nothing, wherever they stand; the others keep their order.
TEST(BatchEditorTest, EmptyEntriesLeaveNoElement) {
    BatchEditor batch;
    Grids grids;
    grids.guias.setValue("Versao", "2.00");
    Click(batch, grids, [](BatchEditor& b) { b.addValor(); });
    grids.valor.setValue("Tipo", "12");
    grids.valor.setValue("Valor", "3.00");
    Click(batch, grids, [](BatchEditor& b) { b.addItem(); });  // item 2 stays empty
    EXPECT_EQ(Compose(batch, grids).count("<item>"), 1);
    EXPECT_TRUE(Compose(batch, grids)
                    .contains("<itensGNRE><item><valor tipo=\"12\">3.00</valor></item></itensGNRE>"));

    Click(batch, grids, [](BatchEditor& b) { b.selectItem(0); });
    Click(batch, grids, [](BatchEditor& b) { b.selectValor(1); });
    grids.valor.setValue("Tipo", " ");
    grids.valor.setValue("Valor", "");
    EXPECT_FALSE(Compose(batch, grids).contains("itensGNRE"));
    EXPECT_TRUE(Compose(batch, grids).contains("<guias><TDadosGNRE versao=\"2.00\"/></guias>"));
}

}  // namespace
}  // namespace kestrel::marimba
