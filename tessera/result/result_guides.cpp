/*
 * Reads guides, news and a one-line digest out of an opened result without changing it.
 * SummarizeGuides numbers the guides while walking them and hands each to SummarizeGuide, which
 * settles fields that may lie in several places through FirstNonEmpty and Distinct.
 * EveryGuideField bypasses the typed fields and lets CollectFields recurse over the guide's
 * libxml2 element, with Step naming each level of the path. Nothing is kept between calls except
 * the constant table of situations.
 */
#include "result/result_guides.h"

#include <QMap>

namespace kestrel::tessera {

namespace {

// The guide's situation with its meaning (lote_gnre_result_v2.00.xsd).
QString Situacao(const QString& code) {
    // Keys are compared as text, so a code matches only when written exactly as here.
    static const QMap<QString, QString> meanings{
        {"0", "Processada com sucesso"}, {"1", "Invalidada pelo Portal"},     {"2", "Invalidada pela UF"},
        {"3", "Erro de comunicação"},    {"4", "Pendência de processamento"},
    };
    const auto meaning = meanings.constFind(code);
    // An absent code is empty and not in the table, so it stays empty instead of becoming " - ".
    return meaning == meanings.constEnd() ? code : code + QStringLiteral(" - ") + *meaning;
}

// The order of the arguments is the order of preference.
QString FirstNonEmpty(std::initializer_list<QString> values) {
    for (const QString& value : values) {
        if (!value.isEmpty()) {
            return value;
        }
    }
    return QString();
}

// Each distinct non-empty value once, in order, ", " between them.
QString Distinct(const QStringList& values) {
    QStringList kept;
    for (const QString& value : values) {
        // An empty value is skipped so that it leaves no stray comma: "100099", "", "100099",
        // "100102" gives "100099, 100102".
        if (!value.isEmpty() && !kept.contains(value)) {
            kept.append(value);
        }
    }
    // With nothing kept this is empty, which lets SummarizeGuide fall back to the c-numbered
    // field.
    return kept.join(QStringLiteral(", "));
}

QString Motivo(const TXMLMotivo& motivo) {
    QString text = motivo.codigo();
    if (!motivo.descricao().isEmpty()) {
        // The dash is added only after a code, so a description alone stands without one.
        text += (text.isEmpty() ? QString() : QStringLiteral(" - ")) + motivo.descricao();
    }
    if (!motivo.campo().isEmpty()) {
        text += QStringLiteral(" (campo %1)").arg(motivo.campo());
    }
    return text;
}

// Copies the text, so a caller may free the libxml2 string right afterwards.
QString FromXml(const xmlChar* text) {
    return text == nullptr ? QString() : QString::fromUtf8(reinterpret_cast<const char*>(text));
}

// Line breaks and comments between tags do not count as children here.
bool HasElementChildren(xmlNodePtr node) {
    for (xmlNodePtr child = node->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) {
            return true;
        }
    }
    return false;
}

// "valor" when it is the only child of that name, else "valor[2]".
QString Step(xmlNodePtr node) {
    const QString name = FromXml(node->name);
    int position = 0;
    int total = 0;
    // Needs a parent, which holds because CollectFields passes only children of an element. The
    // walk covers all siblings, since the total decides whether an index is shown.
    for (xmlNodePtr sibling = node->parent->children; sibling != nullptr; sibling = sibling->next) {
        if (sibling->type == XML_ELEMENT_NODE && xmlStrEqual(sibling->name, node->name)) {
            ++total;
            if (sibling == node) {
                position = total;
            }
        }
    }
    return total > 1 ? QStringLiteral("%1[%2]").arg(name).arg(position) : name;
}

// Adds an element's attributes first, then its text or its children, which gives document order.
// An empty path means the guide itself, so its versao is listed as "@versao".
void CollectFields(xmlNodePtr element, const QString& path, QList<GuideField>& fields) {
    for (xmlAttrPtr attribute = element->properties; attribute != nullptr; attribute = attribute->next) {
        // libxml2 allocates this string, so it must go back through xmlFree once FromXml has
        // copied it.
        xmlChar* value = xmlNodeListGetString(element->doc, attribute->children, 1);
        fields.append({path + u'@' + FromXml(attribute->name), FromXml(value)});
        xmlFree(value);
    }
    if (!HasElementChildren(element)) {
        if (!path.isEmpty()) {
            xmlChar* text = xmlNodeGetContent(element);
            // An element without text is still listed, with an empty value.
            fields.append({path, FromXml(text)});
            xmlFree(text);
        }
        return;
    }
    for (xmlNodePtr child = element->children; child != nullptr; child = child->next) {
        if (child->type == XML_ELEMENT_NODE) {
            CollectFields(child, path.isEmpty() ? Step(child) : path + u'/' + Step(child), fields);
        }
    }
}

}  // namespace

GuideSummary SummarizeGuide(int number, const TXMLGuia& guia) {
    GuideSummary summary;
    summary.number = number;
    summary.situacao = Situacao(guia.situacaoGuia());
    summary.uf = FirstNonEmpty({guia.ufFavorecida(), guia.c01_UfFavorecida()});
    QStringList receitas;
    QStringList vencimentos;
    // Collects raw values, repeats included; Distinct thins them out below.
    xml::XmlNodeCollection<gnre::TXMLItem>(guia.itensGNRE(), QStringLiteral("item"))
        .forEachItem([&](const gnre::TXMLItem& item) {
            receitas.append(item.receita());
            vencimentos.append(item.dataVencimento());
        });
    summary.receita = FirstNonEmpty({Distinct(receitas), guia.c02_receita()});
    // The total is taken as read and never summed from the items.
    summary.valor = FirstNonEmpty({guia.valorGNRE(), guia.c10_valorTotal(), guia.c06_valorPrincipal()});
    summary.vencimento = FirstNonEmpty({Distinct(vencimentos), guia.c14_dataVencimento()});
    summary.nossoNumero = FirstNonEmpty({guia.nossoNumero(), guia.c30_nossoNumero()});
    summary.linhaDigitavel = guia.linhaDigitavel();
    summary.codigoBarras = guia.codigoBarras();
    summary.qrcodePayload = guia.qrcodePayload();
    guia.motivosRejeicao().forEachItem(
        [&](const TXMLMotivo& motivo) { summary.motivos.append(Motivo(motivo)); });
    return summary;
}

QList<GuideSummary> SummarizeGuides(const TXMLTResultLote_GNRE& result) {
    QList<GuideSummary> guides;
    // The size is read before the append, so the first guide gets 1.
    result.resultado().forEachItem(
        [&guides](const TXMLGuia& guia) { guides.append(SummarizeGuide(int(guides.size()) + 1, guia)); });
    return guides;
}

std::vector<xmlNodePtr> GuideElements(const TXMLTResultLote_GNRE& result) {
    std::vector<xmlNodePtr> guides;
    // The pointers belong to the result's document and must not be used after it is gone.
    result.resultado().forEachItem([&guides](const TXMLGuia& guia) { guides.push_back(guia.element()); });
    return guides;
}

QList<GuideField> EveryGuideField(const TXMLGuia& guia) {
    QList<GuideField> fields;
    // CollectFields dereferences its element at once, so a guide without one must stop here.
    if (xmlNodePtr element = guia.element()) {
        CollectFields(element, QString(), fields);
    }
    return fields;
}

QList<NewsItem> ResultNews(const TXMLTResultLote_GNRE& result) {
    QList<NewsItem> news;
    result.resultado().noticias().forEachItem([&news](const TXMLNoticia& noticia) {
        news.append({noticia.dhPublicacao(), noticia.titulo(), noticia.texto()});
    });
    return news;
}

QString ResultContents(const TXMLTResultLote_GNRE& result) {
    const TXMLResultado resultado = result.resultado();
    const int guides = resultado.count();
    const int news = resultado.noticias().count();
    const auto yesNo = [](bool present) { return present ? QStringLiteral("sim") : QStringLiteral("não"); };
    // Only a count of one takes the singular: 0 gives "0 guias".
    return QStringLiteral("%1; PDF das guias do portal: %2; arquivo de pagamento: %3; %4")
        .arg(guides == 1 ? QStringLiteral("1 guia") : QStringLiteral("%1 guias").arg(guides),
             yesNo(resultado.child(QStringLiteral("pdfGuias")).exists()),
             yesNo(resultado.child(QStringLiteral("arquivoPagamento")).exists()),
             news == 1 ? QStringLiteral("1 notícia") : QStringLiteral("%1 notícias").arg(news));
}

}  // namespace kestrel::tessera
