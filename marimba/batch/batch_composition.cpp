/*
 * Turns guide drafts into the elements of a GNRE batch, checks whether composing an opened batch
 * would give it back unchanged, and copies a guide between its draft and the grids. ComposeBatch
 * goes from guide to item to valor and campo extra; at each level WriteFields walks a field table,
 * RowValue fits or converts one row, and the field writes the result into a node that OnFirstWrite
 * makes on demand. A Composition travels along with the current place and the values that did not
 * fit. ComposeWouldChange runs the same steps on copies of the drafts and compares the result with
 * the opened elements.
 */
#include "batch/batch_composition.h"

#include <functional>
#include <optional>

#include "batch/batch_fields.h"
#include "text/short_date.h"
#include "xml/content_in_tree.h"
#include "xml/decimal_integer.h"
#include "xml/xml_equivalence.h"
#include "xml/xml_error.h"

namespace kestrel::marimba {

namespace {

using editor::KeyValueRows;

const QString kVersaoKey = QStringLiteral("Versao");

// One node of the message that comes into being with its first write.
template <typename Node>
class OnFirstWrite {
public:
    explicit OnFirstWrite(std::function<Node()> make) : make_(std::move(make)) {}
    // Makes the node once and hands the stored one to later writes. For a valor or campo extra,
    // make_ itself dereferences the item's OnFirstWrite, so the first row written there brings the
    // item into being too.
    Node& operator*() {
        if (!node_) {
            node_ = make_();
        }
        return *node_;
    }

private:
    std::function<Node()> make_;
    std::optional<Node> node_;
};

// What compose carries from row to row.
struct Composition {
    // Held by reference, so the caller's QLocale must outlive the composition.
    const QLocale& locale;
    QDate today;
    std::vector<UnfitValue> unfit;
    // Must be set before the rows it describes are handled, because RowValue copies it into the
    // ComposeFailure it throws.
    BatchPlace place;
};

// The value to write for `field`, or nothing when the field stays out. A value that does not fit
// its field is written whole all the same and noted.
template <typename Field>
std::optional<QString> RowValue(KeyValueRows& rows, const Field& field, const QString& where,
                                Composition& composition) {
    const QString key = QString::fromLatin1(field.key);
    // Says (in Portuguese, for the log) which row stopped compose.
    const auto failure = [&](const QString& value, const char* expected) {
        return ComposeFailure(
            QStringLiteral("%1, %2, %3: \"%4\" não é %5")
                .arg(where, GridCaption(field.grid), key, value, QString::fromUtf8(expected)),
            composition.place);
    };
    // Date rows go round FitRow, so the draft keeps the text as typed and only the message gets
    // the stored form.
    if (field.rowKind == RowKind::Date) {
        const QString text = rows.value(key);
        // A row of blanks reads as empty, as it looks to the user.
        if (text.trimmed().isEmpty()) {
            return std::nullopt;
        }
        const std::optional<QDate> date = editor::ParseShortDate(text, composition.locale, composition.today);
        if (!date) {
            throw failure(text, "uma data");
        }
        return editor::StoredDate(*date);
    }
    const editor::FittedValue fitted =
        editor::FitRow(rows, key, QChar::fromLatin1(field.kind), field.maxLength);
    // The test is on the fitted text, so a row holding nothing but what fitting removes also stays
    // out and makes no element.
    if (fitted.value.isEmpty()) {
        return std::nullopt;
    }
    // Checked before the write, which would bring the element into being first.
    if (field.rowKind == RowKind::Integer && !xml::ParseDecimalInteger(fitted.value)) {
        throw failure(fitted.value, "um número inteiro");
    }
    if (!fitted.fits()) {
        composition.unfit.push_back(
            UnfitValue{where + QStringLiteral(", ") + GridCaption(field.grid) + QStringLiteral(", ") + key,
                       fitted, field.maxLength});
    }
    return fitted.value;
}

// The order of `fields` is the order of the writes. `node` is dereferenced only once RowValue has
// returned a value, so neither an empty row nor one that throws brings an element into being.
template <typename Field, typename RowsFor, typename Node>
void WriteFields(std::span<const Field> fields, RowsFor rowsFor, OnFirstWrite<Node>& node,
                 const QString& where, Composition& composition) {
    for (const Field& field : fields) {
        if (const std::optional<QString> value = RowValue(rowsFor(field.grid), field, where, composition)) {
            field.write(*node, *value);
        }
    }
}

// For the fields of a valor or a campo extra, whose rows are all in one grid.
auto OnlyRows(RowValues& rows) {
    // The explicit return type matters: without it the lambda would return a copy, and fitting has
    // to reach the draft's own rows.
    return [&rows](GridId) -> KeyValueRows& { return rows; };
}

// The item's fields come in three tables so that the valores are written between the first two and
// the campos extras between the last two; moving a call changes the order of the writes.
void ComposeItem(ItemDraft& draft, OnFirstWrite<gnre::TXMLItem>& item, const QString& where,
                 Composition& composition) {
    const auto rowsFor = [&draft](GridId grid) -> KeyValueRows& {
        switch (grid) {
            case GridId::DocumentoOrigem:
                return draft.documentoOrigem;
            case GridId::Referencia:
                return draft.referencia;
            case GridId::Addressee:
                return draft.addressee;
            case GridId::AddresseeId:
                return draft.addresseeId;
            // Any grid without a case falls back to the item's own rows, so a new item grid needs
            // a case both here and in RowsOf of batch_draft.cpp.
            default:
                return draft.item;
        }
    };
    WriteFields(ItemHeadFields(), rowsFor, item, where, composition);
    for (std::size_t index = 0; index < draft.valores.size(); ++index) {
        // The place counts from 0 and the text from 1: index 2 gives place.valor 2 and ", valor
        // 3". After the loop the place stays at the last valor visited, still an index within the
        // list if a later row fails.
        composition.place.valor = int(index);
        OnFirstWrite<gnre::TXMLValor> valor([&item] { return (*item).valores().add(); });
        RowValues& rows = draft.valores[index];
        WriteFields(ValorFields(), OnlyRows(rows), valor, where + QStringLiteral(", valor %1").arg(index + 1),
                    composition);
    }
    WriteFields(ItemMiddleFields(), rowsFor, item, where, composition);
    for (std::size_t index = 0; index < draft.camposExtras.size(); ++index) {
        composition.place.campo = int(index);
        OnFirstWrite<gnre::TXMLCampoExtra> campo([&item] { return (*item).camposExtras().add(); });
        RowValues& rows = draft.camposExtras[index];
        WriteFields(CampoExtraFields(), OnlyRows(rows), campo,
                    where + QStringLiteral(", campo extra %1").arg(index + 1), composition);
    }
    WriteFields(ItemTailFields(), rowsFor, item, where, composition);
}

void ComposeGuide(GuideDraft& draft, gnre::TXMLTDadosGNRE guia, const QString& where,
                  Composition& composition) {
    const auto rowsFor = [&draft](GridId grid) -> KeyValueRows& {
        switch (grid) {
            case GridId::Emitter:
                return draft.emitter;
            case GridId::EmitterId:
                return draft.emitterId;
            default:
                return draft.guias;
        }
    };
    // The guide's element was added by the caller, so this only hands it back, and a guide with
    // empty rows keeps its element. Items, in contrast, are added by their first write.
    OnFirstWrite<gnre::TXMLTDadosGNRE> guide([guia] { return guia; });
    WriteFields(GuideHeadFields(), rowsFor, guide, where, composition);
    for (std::size_t index = 0; index < draft.itens.size(); ++index) {
        // Puts valor and campo back to 0, since indices left by a longer item could lie beyond
        // this item's lists. For the second item of the first guide the place is {0, 1, 0, 0}.
        composition.place = BatchPlace{composition.place.guide, int(index), 0, 0};
        OnFirstWrite<gnre::TXMLItem> item([guia] { return guia.itensGNRE().itens().add(); });
        ComposeItem(draft.itens[index], item, where + QStringLiteral(", item %1").arg(index + 1),
                    composition);
    }
    WriteFields(GuideTailFields(), rowsFor, guide, where, composition);
}

// The batch's versao, the first row compose writes.
void ComposeVersion(KeyValueRows& version, gnre::TXMLTLote_GNRE& lote, Composition& composition) {
    // The limit is 4 characters: "2.00" has just that length, while a text still 5 long after
    // fitting is written whole and added to the unfit values.
    const editor::FittedValue versao = editor::FitRow(version, kVersaoKey, u'C', 4);
    if (!versao.value.isEmpty()) {
        lote.setVersao(versao.value);
        if (!versao.fits()) {
            composition.unfit.push_back(UnfitValue{QStringLiteral("lote, Versao"), versao, 4});
        }
    }
}

QString GuideWhere(std::size_t index) {
    return QStringLiteral("guia %1").arg(index + 1);
}

// xml::FirstDifference(opened, the batch ComposeBatch makes of `guides`), found with the composed
// batch holding one guide at a time: beside an opened batch of thousands of guides, a whole
// composed copy would double the editor's memory. Every guide is composed, even after a
// difference, so that a row that does not convert throws as composing the whole batch first
// does. Each guide is composed from a copy of its draft: `guides` stay as read.
std::optional<xml::XmlDifference> FirstComposedDifference(const gnre::TXMLTLote_GNRE& opened,
                                                          KeyValueRows& version,
                                                          const std::vector<GuideDraft>& guides,
                                                          Composition& composition) {
    using Kind = xml::XmlDifference::Kind;
    gnre::TXMLTLote_GNRE composed = gnre::NewBatchDocument();
    ComposeVersion(version, composed, composition);
    xmlNodePtr root = opened.element();
    // Without guides the loop below would not run, so the two roots are compared whole.
    if (guides.empty()) {
        return xml::FirstDifference(root, composed.element());
    }
    std::optional<xml::XmlDifference> first;
    // Keeps the first difference and drops the later ones, so the calls must follow document
    // order: the root, its first child, the guides, the opened guides left over, then whatever
    // follows the list.
    const auto note = [&first](std::optional<xml::XmlDifference> difference) {
        if (!first) {
            first = std::move(difference);
        }
    };
    const QString rootPath = xml::PathStep(root);
    if (const std::optional<Kind> kind = xml::ElementDifference(root, composed.element())) {
        note(xml::XmlDifference{*kind, rootPath});
    }
    // The opened batch's first child stands where the composed one has guias.
    xmlNodePtr list = xml::NextElement(root->children);
    // Empty when the opened root has no child element. The first guide then notes a
    // MissingInFirst, so no difference that is kept uses the empty path.
    const QString listPath = list == nullptr ? QString() : rootPath + u'/' + xml::PathStep(list);
    xmlNodePtr openedGuide = list == nullptr ? nullptr : xml::NextElement(list->children);
    for (std::size_t index = 0; index < guides.size(); ++index) {
        // The opened guide's elements, in the tree while its draft is read and compared.
        std::optional<xml::ContentInTree> openedContent;
        if (openedGuide != nullptr) {
            openedContent.emplace(opened.boundChild(list).boundChild(openedGuide));
        }
        GuideDraft draft = guides[index];
        Readied(draft);
        composition.place = BatchPlace{int(index), 0, 0, 0};
        gnre::TXMLTDadosGNRE made = composed.guias().add();
        ComposeGuide(draft, made, GuideWhere(index), composition);
        xmlNodePtr guide = made.element();
        // guide->parent is the composed guias, which can be reached from here once a guide has
        // been added. Looking at it for index 0 is enough, as the later guides go into the same
        // list.
        if (index == 0 && list == nullptr) {
            note(xml::XmlDifference{Kind::MissingInFirst, rootPath + u'/' + xml::PathStep(guide->parent)});
        } else if (index == 0) {
            if (const std::optional<Kind> kind = xml::ElementDifference(list, guide->parent)) {
                note(xml::XmlDifference{*kind, listPath});
            }
        }
        // Guides composed earlier are already freed, so PathStep sees this one alone and its
        // position is added by hand: nothing for index 0, "[3]" for index 2.
        if (!first && openedGuide == nullptr) {
            // The composed guide's step among the guides composed before it.
            const QString step =
                xml::PathStep(guide) + (index == 0 ? QString() : QStringLiteral("[%1]").arg(index + 1));
            note(xml::XmlDifference{Kind::MissingInFirst, listPath + u'/' + step});
        } else if (!first) {
            note(xml::FirstDifferenceBelow(openedGuide, guide, listPath));
            // Advances in step with the composed guides as long as no difference is known. With 3
            // opened guides and 2 drafts that match, the third is left here after the loop and is
            // noted as missing from the composed batch.
            openedGuide = xml::NextElement(openedGuide->next);
        }
        // Unlinking comes first, or guias would keep a pointer to freed memory. xmlFreeNode frees
        // the children as well, and `made` stands for the same node, so neither may be used past
        // this point.
        xmlUnlinkNode(guide);
        xmlFreeNode(guide);
    }
    if (openedGuide != nullptr) {
        note(xml::XmlDifference{Kind::MissingInSecond, listPath + u'/' + xml::PathStep(openedGuide)});
    }
    if (xmlNodePtr after = list == nullptr ? nullptr : xml::NextElement(list->next)) {
        note(xml::XmlDifference{Kind::MissingInSecond, rootPath + u'/' + xml::PathStep(after)});
    }
    return first;
}

}  // namespace

std::vector<UnfitValue> ComposeBatch(KeyValueRows& version, std::vector<GuideDraft>& guides,
                                     gnre::TXMLTLote_GNRE& lote, const QLocale& locale, QDate today) {
    Composition composition{locale, today, {}, {}};
    ComposeVersion(version, lote, composition);
    for (std::size_t index = 0; index < guides.size(); ++index) {
        composition.place = BatchPlace{int(index), 0, 0, 0};
        ComposeGuide(Readied(guides[index]), lote.guias().add(), GuideWhere(index), composition);
    }
    // `unfit` is a member, which a plain return would copy; the move hands over the list instead.
    // When a row throws, the values noted so far are lost with the composition.
    return std::move(composition.unfit);
}

std::optional<QString> ComposeWouldChange(const gnre::TXMLTLote_GNRE& opened,
                                          const std::vector<GuideDraft>& guides, const QLocale& locale,
                                          QDate today) {
    const QString keep = QStringLiteral(
        " O lote aberto fica como está e \"2.Salvar\" o grava inteiro; um \"1.Novo\" o trocaria pelo que as "
        "grades "
        "têm.");
    // The version row is filled from the opened batch, as FillBatchGrids does for the grid, and is
    // fitted when composed like the others.
    RowValues version;
    version.setValue(kVersaoKey, opened.versao());
    Composition composition{locale, today, {}, {}};
    std::optional<xml::XmlDifference> difference;
    // A row that does not convert arrives here as an exception and becomes the returned warning,
    // with what() naming the row.
    try {
        difference = FirstComposedDifference(opened, version, guides, composition);
    } catch (const std::exception& failure) {
        return QStringLiteral(" - Aviso: \"1.Novo\" não conseguiria montar este lote: %1.")
                   .arg(QString::fromUtf8(failure.what())) +
               keep;
    }
    if (!difference) {
        return std::nullopt;
    }
    QString what;
    // The opened batch is the first side of the comparison and the composed one the second:
    // MissingInSecond is an element composing would lose, MissingInFirst one it would add.
    switch (difference->kind) {
        case xml::XmlDifference::Kind::MissingInSecond:
            what = QStringLiteral("o editor não tem linha para %1, que ficaria de fora");
            break;
        case xml::XmlDifference::Kind::MissingInFirst:
            what = QStringLiteral("acrescentaria %1, que o arquivo não tem");
            break;
        case xml::XmlDifference::Kind::Name:
            what = QStringLiteral("gravaria os elementos em outra ordem a partir de %1");
            break;
        default:
            what = QStringLiteral("gravaria o valor de %1 de outra forma, ajustado ao campo");
            break;
    }
    return QStringLiteral(" - Aviso: \"1.Novo\" não devolveria este lote como ele é: ") +
           what.arg(difference->path) + u'.' + keep;
}

// at() throws std::out_of_range for an index outside its list. `item` is checked before any row is
// copied, but a wrong `valor` or `campo` stops the copying halfway. A guide from UnreadGuides has
// no items yet, so it must go through Readied before it is shown.
void ShowGuide(const GuideDraft& guide, int item, int valor, int campo, BatchGrids& grids) {
    const ItemDraft& shown = guide.itens.at(item);
    CopyRows(guide.guias, grids.guias);
    CopyRows(guide.emitter, grids.emitter);
    CopyRows(guide.emitterId, grids.emitterId);
    CopyRows(shown.item, grids.item);
    CopyRows(shown.referencia, grids.referencia);
    CopyRows(shown.documentoOrigem, grids.documentoOrigem);
    CopyRows(shown.valores.at(valor), grids.valor);
    CopyRows(shown.addresseeId, grids.addresseeId);
    CopyRows(shown.addressee, grids.addressee);
    CopyRows(shown.camposExtras.at(campo), grids.campoExtra);
}

// The mirror of ShowGuide: a grid added to one needs its line in the other, or what is typed in it
// would not reach the draft. The version grid is in neither, as it belongs to the batch and not to
// a guide.
void TakeGuide(const BatchGrids& grids, int item, int valor, int campo, GuideDraft& guide) {
    ItemDraft& shown = guide.itens.at(item);
    CopyRows(grids.guias, guide.guias);
    CopyRows(grids.emitter, guide.emitter);
    CopyRows(grids.emitterId, guide.emitterId);
    CopyRows(grids.item, shown.item);
    CopyRows(grids.referencia, shown.referencia);
    CopyRows(grids.documentoOrigem, shown.documentoOrigem);
    CopyRows(grids.valor, shown.valores.at(valor));
    CopyRows(grids.addresseeId, shown.addresseeId);
    CopyRows(grids.addressee, shown.addressee);
    CopyRows(grids.campoExtra, shown.camposExtras.at(campo));
}

void FillBatchGrids(BatchGrids& grids, const gnre::TXMLTLote_GNRE& lote) {
    grids.version.setValue(kVersaoKey, lote.versao());
    // ReadGuide gives the draft at least one item, valor and campo extra, so the zeros are in
    // range even when the file has none of them.
    ShowGuide(ReadGuide(lote.guias().item(0)), 0, 0, 0, grids);
}

}  // namespace kestrel::marimba
