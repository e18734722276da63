#include "config/config_summary.h"

#include <QMap>

namespace kestrel::quillon {

namespace {

using namespace config_uf_v100;

QString Joined(const TextItemCollection& list) {
    QStringList items;
    for (int index = 0; index < list.count(); ++index) {
        items.append(list.itemText(index));
    }
    return items.join(QStringLiteral(", "));
}

const QMap<QString, QString>& Meanings() {
    static const QMap<QString, QString> meanings{
        {"qtdMaximas/guiasPorLote", "guias num lote, no máximo"},
        {"qtdMaximas/itensPorGuia", "itens numa guia, no máximo"},
        {"qtdMaximas/itensPorLote", "itens num lote, no máximo"},
        {"qtdMaximas/qtdConsultas", "guias numa consulta de guias, no máximo"},
        {"tiposGnreDaUF",
         "tipos de GNRE que a UF aceita (0 guia simples, 1 vários documentos de origem, "
         "2 várias receitas)"},
        {"enderecoObr/emitCpf", "endereço do emitente obrigatório quando o emitente tem CPF (S/N)"},
        {"enderecoObr/emitCnpj", "endereço do emitente obrigatório quando o emitente tem CNPJ (S/N)"},
    };
    return meanings;
}

// Each child element of `parent` as one value, in document order.
void AddChildren(const xml::XmlNode& parent, const QString& name, QList<StateValue>& values) {
    const xmlNodePtr element = parent.element();
    if (element == nullptr) {
        return;
    }
    for (xmlNodePtr child = element->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) {
            continue;
        }
        const QString campo = name + u'/' + QString::fromUtf8(reinterpret_cast<const char*>(child->name));
        values.append({campo, parent.boundChild(child).text(), Meanings().value(campo)});
    }
}

}  // namespace

QList<RevenueSummary> SummarizeRevenues(const TXMLTConfigUf& config) {
    QList<RevenueSummary> revenues;
    config.receitas().forEachItem([&revenues](const TXMLReceita& receita) {
        revenues.append({receita.codigo(), receita.descricao(), receita.courier(), receita.aceitaPgPix(),
                         Joined(receita.tiposGnre())});
    });
    return revenues;
}

QList<StateValue> StateValues(const TXMLTConfigUf& config) {
    QList<StateValue> values;
    AddChildren(config.qtdMaximas(), QStringLiteral("qtdMaximas"), values);
    if (config.tiposGnreDaUF().exists()) {
        values.append({QStringLiteral("tiposGnreDaUF"), Joined(config.tiposGnreDaUF()),
                       Meanings().value(QStringLiteral("tiposGnreDaUF"))});
    }
    AddChildren(config.enderecoObr(), QStringLiteral("enderecoObr"), values);
    return values;
}

}  // namespace kestrel::quillon
