/*
 * Copies a UF configuration into the editor's grids by running one fixed table from top to bottom.
 * Each step names a grid and a row and carries a function that finds the value anew from the root
 * of the configuration, so no step passes state to the next and only their order matters. The
 * small helpers settle what absence means: an element left out gives an empty text, while a list
 * without its item throws and ends the run. The caller supplies the grids through a lookup by
 * name, so the same steps can fill the widgets or copies of them.
 */
#include "config/config_fill.h"

#include <array>

namespace kestrel::quillon {

namespace {

using namespace config_uf_v100;

// One row of the display and where its value comes from.
struct FillStep {
    // Form name of the grid, handed as it stands to the caller's lookup, so it must be a name the
    // window registers through configGrid.
    const char* grid;
    // Key of the row inside that grid, to be spelled as the window lists it when it builds the
    // grid.
    const char* row;
    // A plain function pointer, so a step's lambda can capture nothing and must reach its value
    // from config alone.
    QString (*read)(const TXMLTConfigUf& config);
};

// Item 0 of a list the schema makes optional. A list the file leaves out gives a view of nothing,
// whose rows show empty, and the fill goes on; a list that is there must hold its item (the schema
// requires one), or the step fails.
template <typename Collection>
auto OptionalFirst(const Collection& list) -> decltype(list.item(0)) {
    using Item = decltype(list.item(0));
    // A missing list is itself a view of nothing, so its child is one too, and this carries down
    // the tree: without receitas, FirstReceita gives a view of nothing, its produtos() does not
    // exist either, and the rows of ValueListEditor5 are set to empty texts.
    return list.exists() ? list.item(0) : Item(list.child(list.itemTag()));
}

// Text lists have no item class that could stand for a missing item, so the absent case is settled
// here with an empty string; a list that is there without a versao makes itemText(0) throw.
QString OptionalFirstText(const TextItemCollection& list) {
    return list.exists() ? list.itemText(0) : QString();
}

// An integer the schema makes optional: empty when the element is left out; one that is there
// must be a decimal integer, or the step fails.
QString OptionalInteger(const xml::XmlNode& parent, const char* name, int (*read)(const xml::XmlNode&)) {
    // The test looks at the child called name while read gets the parent, so both must mean the
    // same element. Testing first keeps an omitted element apart from a zero: the one shows as an
    // empty row, the other as "0".
    return parent.child(QString::fromLatin1(name)).exists() ? QString::number(read(parent)) : QString();
}

// The Codigo step of ValueListEditor2 is the first to call this, so a receitas that is there but
// empty stops the fill after the six rows before it.
TXMLReceita FirstReceita(const TXMLTConfigUf& config) {
    return OptionalFirst(config.receitas());
}

// Passes through two optional lists: either one left out gives a view of nothing, either one empty
// throws. In a fill the earlier steps have already got past receitas, so only camposAdicionais can
// still fail here.
TXMLCampoAdicional FirstCampoAdicional(const TXMLTConfigUf& config) {
    return OptionalFirst(FirstReceita(config).camposAdicionais());
}

// The steps in the order they fill; a step that needs a list item reads it
// afresh, so the step that first meets an empty list is the one that fails.
const std::array<FillStep, 46> kFillSteps{{
    {"ValueListEditor1", "Ambiente", [](const TXMLTConfigUf& c) { return c.ambiente(); }},
    {"ValueListEditor1", "Uf", [](const TXMLTConfigUf& c) { return c.uf(); }},
    {"ValueListEditor7", "Codigo", [](const TXMLTConfigUf& c) { return c.situacaoConsulta().codigo(); }},
    {"ValueListEditor7", "Descricao",
     [](const TXMLTConfigUf& c) { return c.situacaoConsulta().descricao(); }},
    {"ValueListEditor17", "Campo", [](const TXMLTConfigUf& c) { return c.exigeUfFavorecida().campo(); }},
    {"ValueListEditor18", "Campo", [](const TXMLTConfigUf& c) { return c.exigeReceita().campo(); }},
    {"ValueListEditor2", "Codigo", [](const TXMLTConfigUf& c) { return FirstReceita(c).codigo(); }},
    {"ValueListEditor2", "Descricao", [](const TXMLTConfigUf& c) { return FirstReceita(c).descricao(); }},
    {"ValueListEditor2", "Courier", [](const TXMLTConfigUf& c) { return FirstReceita(c).courier(); }},
    {"ValueListEditor2", "ExigeContribuinteEmitente",
     [](const TXMLTConfigUf& c) { return FirstReceita(c).exigeContribuinteEmitente(); }},
    {"ValueListEditor6", "Campo",
     [](const TXMLTConfigUf& c) { return FirstReceita(c).exigeDetalhamentoReceita().campo(); }},
    {"ValueListEditor6", "Campo2_00",
     [](const TXMLTConfigUf& c) { return FirstReceita(c).exigeDetalhamentoReceita().campo2_00(); }},
    {"ValueListEditor3", "Codigo",
     [](const TXMLTConfigUf& c) { return OptionalFirst(FirstReceita(c).detalhamentosReceita()).codigo(); }},
    {"ValueListEditor3", "Descricao",
     [](const TXMLTConfigUf& c) {
         // The Codigo step just before reads the same item, so an empty detalhamentosReceita has
         // already thrown there.
         return OptionalFirst(FirstReceita(c).detalhamentosReceita()).descricao();
     }},
    {"ValueListEditor4", "Campo",
     [](const TXMLTConfigUf& c) { return FirstReceita(c).exigeProduto().campo(); }},
    {"ValueListEditor4", "Campo2_00",
     [](const TXMLTConfigUf& c) { return FirstReceita(c).exigeProduto().campo2_00(); }},
    {"ValueListEditor5", "Codigo",
     [](const TXMLTConfigUf& c) { return OptionalFirst(FirstReceita(c).produtos()).codigo(); }},
    {"ValueListEditor5", "Descricao",
     [](const TXMLTConfigUf& c) { return OptionalFirst(FirstReceita(c).produtos()).descricao(); }},
    {"ValueListEditor19", "Campo",
     [](const TXMLTConfigUf& c) { return FirstReceita(c).exigePeriodoReferencia().campo(); }},
    {"ValueListEditor23", "Campo",
     [](const TXMLTConfigUf& c) { return FirstReceita(c).exigePeriodoApuracao().campo(); }},
    {"ValueListEditor23", "Campo2_00",
     [](const TXMLTConfigUf& c) { return FirstReceita(c).exigePeriodoApuracao().campo2_00(); }},
    {"ValueListEditor8", "Codigo",
     [](const TXMLTConfigUf& c) { return OptionalFirst(FirstReceita(c).periodosApuracao()).codigo(); }},
    {"ValueListEditor8", "Descricao",
     [](const TXMLTConfigUf& c) { return OptionalFirst(FirstReceita(c).periodosApuracao()).descricao(); }},
    {"ValueListEditor20", "Campo",
     [](const TXMLTConfigUf& c) { return FirstReceita(c).exigeParcela().campo(); }},
    {"ValueListEditor21", "Campo",
     [](const TXMLTConfigUf& c) { return FirstReceita(c).valorExigido().campo(); }},
    {"ValueListEditor22", "Campo",
     [](const TXMLTConfigUf& c) { return FirstReceita(c).exigeDocumentoOrigem().campo(); }},
    {"ValueListEditor22", "Campo2_00",
     [](const TXMLTConfigUf& c) { return FirstReceita(c).exigeDocumentoOrigem().campo2_00(); }},
    {"ValueListEditor24", "Campo",
     [](const TXMLTConfigUf& c) { return FirstReceita(c).tiposDocumentosOrigem().campo(); }},
    {"ValueListEditor25", "Codigo",
     [](const TXMLTConfigUf& c) { return OptionalFirst(FirstReceita(c).tiposDocumentosOrigem()).codigo(); }},
    {"ValueListEditor25", "Descricao",
     [](const TXMLTConfigUf& c) {
         // This list's own campo is read two steps earlier without touching an item, so an empty
         // list that carries campo still fills ValueListEditor24 and fails only at the Codigo
         // step.
         return OptionalFirst(FirstReceita(c).tiposDocumentosOrigem()).descricao();
     }},
    {"ValueListEditor26", "Versao",
     [](const TXMLTConfigUf& c) { return OptionalFirstText(FirstReceita(c).versoesXmlDocOrigem()); }},
    {"ValueListEditor2", "ExigeContribuinteDestinatario",
     [](const TXMLTConfigUf& c) { return FirstReceita(c).exigeContribuinteDestinatario(); }},
    {"ValueListEditor27", "Campo",
     [](const TXMLTConfigUf& c) { return FirstReceita(c).exigeDataVencimento().campo(); }},
    {"ValueListEditor28", "Campo",
     [](const TXMLTConfigUf& c) { return FirstReceita(c).exigeDataPagamento().campo(); }},
    {"ValueListEditor29", "Campo",
     [](const TXMLTConfigUf& c) { return FirstReceita(c).exigeConvenio().campo(); }},
    {"ValueListEditor30", "Campo",
     [](const TXMLTConfigUf& c) { return FirstReceita(c).exigeValorFecp().campo(); }},
    {"ValueListEditor31", "Campo",
     [](const TXMLTConfigUf& c) { return FirstReceita(c).exigeCamposAdicionais().campo(); }},
    {"ValueListEditor32", "Campo", [](const TXMLTConfigUf& c) { return FirstCampoAdicional(c).campo(); }},
    {"ValueListEditor32", "Obrigatorio",
     [](const TXMLTConfigUf& c) { return FirstCampoAdicional(c).obrigatorio(); }},
    {"ValueListEditor33", "Campo",
     [](const TXMLTConfigUf& c) { return FirstCampoAdicional(c).codigo().campo(); }},
    {"ValueListEditor34", "Campo",
     [](const TXMLTConfigUf& c) { return FirstCampoAdicional(c).tipo().campo(); }},
    {"ValueListEditor32", "Tamanho",
     [](const TXMLTConfigUf& c) {
         // The element name must match the reader called inside the lambda, because only this name
         // decides whether that reader runs.
         return OptionalInteger(FirstCampoAdicional(c), "tamanho", [](const xml::XmlNode& campo) {
             // OptionalInteger hands over a bare XmlNode, so it is wrapped in the item class again
             // to reach the integer reader.
             return TXMLCampoAdicional(campo).tamanho();
         });
     }},
    {"ValueListEditor32", "CasasDecimais",
     [](const TXMLTConfigUf& c) {
         // Tested apart from tamanho: a field with a tamanho of 10 and no casasDecimais shows "10"
         // in one row and an empty text in the other.
         return OptionalInteger(FirstCampoAdicional(c), "casasDecimais", [](const xml::XmlNode& campo) {
             return TXMLCampoAdicional(campo).casasDecimais();
         });
     }},
    {"ValueListEditor32", "Titulo", [](const TXMLTConfigUf& c) { return FirstCampoAdicional(c).titulo(); }},
    {"ValueListEditor35", "Versao",
     [](const TXMLTConfigUf& c) {
         // Required in a campoAdicional, so only a campoAdicional that is there must have it.
         const TXMLCampoAdicional campo = FirstCampoAdicional(c);
         // itemText(0) throws when there is no item, so without the exists() test a receita that
         // has no additional fields would end the fill here and the versoesXml step would not run.
         return campo.exists() ? campo.versoesXmlCampoAdicional().itemText(0) : QString();
     }},
    {"ValueListEditor9", "Versao", [](const TXMLTConfigUf& c) { return OptionalFirstText(c.versoesXml()); }},
}};

}  // namespace

void FillConfigGrids(const ConfigGridByName& grids, const TXMLTConfigUf& config) {
    // The table's declared size must equal its number of steps: a larger size would leave trailing
    // steps with null pointers, and this loop would call through them.
    for (const FillStep& step : kFillSteps) {
        // Reading comes before the grid is touched, so a step that throws leaves its own row as it
        // was.
        const QString value = step.read(config);
        grids(QString::fromLatin1(step.grid)).setValue(QString::fromLatin1(step.row), value);
    }
}

}  // namespace kestrel::quillon
