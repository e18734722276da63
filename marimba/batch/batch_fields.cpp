/*
 * Binds rows of the batch grids to the setter and getter of one message field, in constant tables
 * kept in the order of the message. The span functions lend these tables out, so that a caller can
 * walk them and apply write or read to a node it supplies; the tables hold nothing of any batch.
 * KeysOf turns the same tables round to list the keys of one grid, so a row added to a table
 * reaches its grid without a second list to maintain. Moving a row changes both the order of a
 * walk and the order of the keys.
 */
#include "batch/batch_fields.h"

#include <array>

#include "xml/decimal_integer.h"
#include "xml/xml_error.h"

namespace kestrel::marimba {

namespace {

using gnre::TXMLCampoExtra;
using gnre::TXMLItem;
using gnre::TXMLTDadosGNRE;
using gnre::TXMLValor;

using G = TXMLTDadosGNRE;
using I = TXMLItem;
using V = TXMLValor;
using E = TXMLCampoExtra;

// The kind of every row but the two dates, DataPagamento and DataVencimento, and the campo extra's
// Codigo.
constexpr auto F = RowKind::Fitted;

// The declared size must equal the number of rows: one row too many does not compile, but one too
// few leaves a last entry with a null key and null write and read pointers. The lambdas capture
// nothing, which is what lets them convert to the plain function pointers of BatchField. The
// emitter's rows take the guide as their node too and step down through contribuinteEmitente() to
// the field.
const std::array<GuideField, 12> kGuideHead = {{
    {GridId::Guias, "Versao", 'C', 4, F, [](G& g, const QString& v) { g.setVersao(v); },
     [](const G& g) { return g.versao(); }},
    {GridId::Guias, "UfFavorecida", 'C', 2, F, [](G& g, const QString& v) { g.setUfFavorecida(v); },
     [](const G& g) { return g.ufFavorecida(); }},
    {GridId::Guias, "TipoGnre", 'N', 1, F, [](G& g, const QString& v) { g.setTipoGnre(v); },
     [](const G& g) { return g.tipoGnre(); }},
    {GridId::EmitterId, "CNPJ", 'A', 14, F,
     [](G& g, const QString& v) { g.contribuinteEmitente().identificacao().setCNPJ(v); },
     [](const G& g) { return g.contribuinteEmitente().identificacao().CNPJ(); }},
    {GridId::EmitterId, "CPF", 'N', 11, F,
     [](G& g, const QString& v) { g.contribuinteEmitente().identificacao().setCPF(v); },
     [](const G& g) { return g.contribuinteEmitente().identificacao().CPF(); }},
    {GridId::EmitterId, "IE", 'N', 16, F,
     [](G& g, const QString& v) { g.contribuinteEmitente().identificacao().setIE(v); },
     [](const G& g) { return g.contribuinteEmitente().identificacao().IE(); }},
    // The schema types the emitter's name as any string (the addressee's as TString).
    {GridId::Emitter, "RazaoSocial", 'S', 60, F,
     [](G& g, const QString& v) { g.contribuinteEmitente().setRazaoSocial(v); },
     [](const G& g) { return g.contribuinteEmitente().razaoSocial(); }},
    {GridId::Emitter, "Endereco", 'T', 60, F,
     [](G& g, const QString& v) { g.contribuinteEmitente().setEndereco(v); },
     [](const G& g) { return g.contribuinteEmitente().endereco(); }},
    {GridId::Emitter, "Municipio", 'C', 60, F,
     [](G& g, const QString& v) { g.contribuinteEmitente().setMunicipio(v); },
     [](const G& g) { return g.contribuinteEmitente().municipio(); }},
    {GridId::Emitter, "Uf", 'C', 2, F, [](G& g, const QString& v) { g.contribuinteEmitente().setUf(v); },
     [](const G& g) { return g.contribuinteEmitente().uf(); }},
    {GridId::Emitter, "Cep", 'N', 8, F, [](G& g, const QString& v) { g.contribuinteEmitente().setCep(v); },
     [](const G& g) { return g.contribuinteEmitente().cep(); }},
    {GridId::Emitter, "Telefone", 'N', 14, F,
     [](G& g, const QString& v) { g.contribuinteEmitente().setTelefone(v); },
     [](const G& g) { return g.contribuinteEmitente().telefone(); }},
}};

// These rows belong to the Guias grid like Versao, but need a table of their own because the items
// come between them in the message. The grid thus has six keys, three from kGuideHead and three
// from here. A Date row has no maximum length, hence -1; its write function passes the text on as
// it gets it, so a regional date has to be converted before the call.
const std::array<GuideField, 3> kGuideTail = {{
    {GridId::Guias, "ValorGNRE", 'N', 15, F, [](G& g, const QString& v) { g.setValorGNRE(v); },
     [](const G& g) { return g.valorGNRE(); }},
    {GridId::Guias, "DataPagamento", 'D', -1, RowKind::Date,
     [](G& g, const QString& v) { g.setDataPagamento(v); }, [](const G& g) { return g.dataPagamento(); }},
    {GridId::Guias, "IdentificadorGuia", 'N', 10, F,
     [](G& g, const QString& v) { g.setIdentificadorGuia(v); },
     [](const G& g) { return g.identificadorGuia(); }},
}};

// Rows of three grids are mixed here because the order is the message's and not the screen's:
// Produto, an Item row, stands between the DocumentoOrigem rows and the Referencia rows.
// Regrouping them by grid would leave the keys of each grid unchanged but alter the order in which
// a walk writes the fields.
const std::array<ItemField, 10> kItemHead = {{
    {GridId::Item, "Receita", 'N', 6, F, [](I& i, const QString& v) { i.setReceita(v); },
     [](const I& i) { return i.receita(); }},
    {GridId::Item, "DetalhamentoReceita", 'N', 6, F,
     [](I& i, const QString& v) { i.setDetalhamentoReceita(v); },
     [](const I& i) { return i.detalhamentoReceita(); }},
    {GridId::DocumentoOrigem, "Tipo", 'N', 6, F,
     [](I& i, const QString& v) { i.documentoOrigem().setTipo(v); },
     [](const I& i) { return i.documentoOrigem().tipo(); }},
    // The document number is the element's own text: up to 44 digits (an access key) or a
    // number with letters ("22BR00000000001").
    {GridId::DocumentoOrigem, "DocumentoOrigem", 'A', 44, F,
     [](I& i, const QString& v) { i.documentoOrigem().setText(v); },
     [](const I& i) { return i.documentoOrigem().text(); }},
    {GridId::Item, "Produto", 'C', 10, F, [](I& i, const QString& v) { i.setProduto(v); },
     [](const I& i) { return i.produto(); }},
    {GridId::Referencia, "Periodo", 'C', 10, F, [](I& i, const QString& v) { i.referencia().setPeriodo(v); },
     [](const I& i) { return i.referencia().periodo(); }},
    {GridId::Referencia, "Mes", 'C', 2, F, [](I& i, const QString& v) { i.referencia().setMes(v); },
     [](const I& i) { return i.referencia().mes(); }},
    {GridId::Referencia, "Ano", 'N', 4, F, [](I& i, const QString& v) { i.referencia().setAno(v); },
     [](const I& i) { return i.referencia().ano(); }},
    {GridId::Referencia, "Parcela", 'N', 3, F, [](I& i, const QString& v) { i.referencia().setParcela(v); },
     [](const I& i) { return i.referencia().parcela(); }},
    {GridId::Item, "DataVencimento", 'D', -1, RowKind::Date,
     [](I& i, const QString& v) { i.setDataVencimento(v); }, [](const I& i) { return i.dataVencimento(); }},
}};

// A key is unique only within its grid: Tipo is also a row of DocumentoOrigem and of CampoExtra,
// and Valor also one of CampoExtra. A row must therefore be looked up by grid and key together.
const std::array<ValorField, 2> kValor = {{
    {GridId::Valor, "Tipo", 'C', 36, F, [](V& n, const QString& v) { n.setTipo(v); },
     [](const V& n) { return n.tipo(); }},
    // The amount is the element's own text.
    {GridId::Valor, "Valor", 'N', 13, F, [](V& n, const QString& v) { n.setText(v); },
     [](const V& n) { return n.text(); }},
}};

// The addressee belongs to an item and the emitter to the guide, so these rows take another node
// type than the similar ones of kGuideHead. The limits are not shared either: Municipio takes 30
// characters here and 60 there.
const std::array<ItemField, 6> kItemMiddle = {{
    {GridId::Item, "Convenio", 'T', 30, F, [](I& i, const QString& v) { i.setConvenio(v); },
     [](const I& i) { return i.convenio(); }},
    {GridId::AddresseeId, "CNPJ", 'A', 14, F,
     [](I& i, const QString& v) { i.contribuinteDestinatario().identificacao().setCNPJ(v); },
     [](const I& i) { return i.contribuinteDestinatario().identificacao().CNPJ(); }},
    {GridId::AddresseeId, "CPF", 'N', 11, F,
     [](I& i, const QString& v) { i.contribuinteDestinatario().identificacao().setCPF(v); },
     [](const I& i) { return i.contribuinteDestinatario().identificacao().CPF(); }},
    {GridId::AddresseeId, "IE", 'N', 16, F,
     [](I& i, const QString& v) { i.contribuinteDestinatario().identificacao().setIE(v); },
     [](const I& i) { return i.contribuinteDestinatario().identificacao().IE(); }},
    {GridId::Addressee, "RazaoSocial", 'T', 60, F,
     [](I& i, const QString& v) { i.contribuinteDestinatario().setRazaoSocial(v); },
     [](const I& i) { return i.contribuinteDestinatario().razaoSocial(); }},
    {GridId::Addressee, "Municipio", 'C', 30, F,
     [](I& i, const QString& v) { i.contribuinteDestinatario().setMunicipio(v); },
     [](const I& i) { return i.contribuinteDestinatario().municipio(); }},
}};

// Codigo is the one row whose text is converted on writing. Reading it back takes the text of the
// codigo element directly, without passing through an integer. Its 36 limits the characters of the
// text, not the size of the number.
const std::array<CampoExtraField, 3> kCampoExtra = {{
    {GridId::CampoExtra, "Codigo", 'C', 36, RowKind::Integer,
     [](E& e, const QString& v) {
         // The text is parsed before the node is touched, so a value that is refused throws and
         // leaves the code the node had. The message quotes the text so that the user can find the
         // row.
         const std::optional<int> codigo = xml::ParseDecimalInteger(v);
         if (!codigo) {
             throw xml::XmlError("campoExtra codigo is not an integer: '" + v.toStdString() + "'");
         }
         e.setCodigo(*codigo);
     },
     [](const E& e) { return e.readText(QStringLiteral("codigo")); }},
    {GridId::CampoExtra, "Tipo", 'C', 36, F, [](E& e, const QString& v) { e.setTipo(v); },
     [](const E& e) { return e.tipo(); }},
    {GridId::CampoExtra, "Valor", 'S', 100, F, [](E& e, const QString& v) { e.setValor(v); },
     [](const E& e) { return e.valor(); }},
}};

// These two share the Item grid with Receita and Convenio but follow the campos extras in the
// message. They are the last of that grid's seven keys: four come from kItemHead, one from
// kItemMiddle and two from here.
const std::array<ItemField, 2> kItemTail = {{
    {GridId::Item, "NumeroControle", 'N', 20, F, [](I& i, const QString& v) { i.setNumeroControle(v); },
     [](const I& i) { return i.numeroControle(); }},
    {GridId::Item, "NumeroControleFecp", 'N', 20, F,
     [](I& i, const QString& v) { i.setNumeroControleFecp(v); },
     [](const I& i) { return i.numeroControleFecp(); }},
}};

// A template because the tables hold four different BatchField types, one per node type. It
// appends to what is already in keys, so calling it for several tables in turn collects a grid's
// rows from all of them.
template <typename Fields>
void AddKeys(const Fields& fields, GridId grid, QStringList& keys) {
    for (const auto& field : fields) {
        if (field.grid == grid) {
            keys.append(QString::fromLatin1(field.key));
        }
    }
}

}  // namespace

// The span points into an array that lives as long as the program, so a caller may keep it;
// nothing is copied. The same holds for the other span functions below.
std::span<const GuideField> GuideHeadFields() {
    return kGuideHead;
}
std::span<const GuideField> GuideTailFields() {
    return kGuideTail;
}
std::span<const ItemField> ItemHeadFields() {
    return kItemHead;
}
std::span<const ValorField> ValorFields() {
    return kValor;
}
std::span<const ItemField> ItemMiddleFields() {
    return kItemMiddle;
}
std::span<const CampoExtraField> CampoExtraFields() {
    return kCampoExtra;
}
std::span<const ItemField> ItemTailFields() {
    return kItemTail;
}

// The lists are built on the first call, which the language makes safe when several threads arrive
// together, and later calls only index them. The array is sized by CampoExtra as the last
// enumerator: a GridId added after it would index past the end, since the lookup is not checked.
QStringList KeysOf(GridId grid) {
    // Made once: every RowValues of a grid shares its list (a batch holds thousands).
    static const std::array<QStringList, std::size_t(GridId::CampoExtra) + 1> kKeys = [] {
        std::array<QStringList, std::size_t(GridId::CampoExtra) + 1> all;
        // Each grid is run through all seven tables, in the order of the message. For Guias,
        // kGuideHead gives Versao, UfFavorecida and TipoGnre, kGuideTail adds ValorGNRE,
        // DataPagamento and IdentificadorGuia, and the other five add nothing. A new table needs
        // its own call here, or its rows get no key in any grid.
        for (std::size_t at = 0; at < all.size(); ++at) {
            const auto of = GridId(at);
            AddKeys(kGuideHead, of, all[at]);
            AddKeys(kGuideTail, of, all[at]);
            AddKeys(kItemHead, of, all[at]);
            AddKeys(kValor, of, all[at]);
            AddKeys(kItemMiddle, of, all[at]);
            AddKeys(kCampoExtra, of, all[at]);
            AddKeys(kItemTail, of, all[at]);
        }
        return all;
    }();
    return kKeys[std::size_t(grid)];
}

// The switch has no default, so a compiler that checks enum switches can warn when a new GridId
// has no caption.
QString GridCaption(GridId grid) {
    switch (grid) {
        case GridId::Guias:
            return QStringLiteral("Guias");
        case GridId::Emitter:
            return QStringLiteral("ContribuinteEmitente");
        case GridId::EmitterId:
            return QStringLiteral("ContribuinteEmitente/Identificacao");
        case GridId::Item:
            return QStringLiteral("ItensGNRE.Item");
        case GridId::DocumentoOrigem:
            return QStringLiteral("DocumentoOrigem");
        case GridId::Referencia:
            return QStringLiteral("Referencia");
        case GridId::Valor:
            return QStringLiteral("Valor");
        case GridId::Addressee:
            return QStringLiteral("ContribuinteDestinatario");
        case GridId::AddresseeId:
            return QStringLiteral("ContribuinteDestinatario/Identificacao");
        case GridId::CampoExtra:
            return QStringLiteral("CampoExtra");
    }
    // Reached only by a value that is none of the enumerators.
    return QString();
}

}  // namespace kestrel::marimba
