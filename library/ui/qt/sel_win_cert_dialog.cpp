/*
 * Builds the certificate window, a page with the list above a button panel and a page about the
 * library, and passes what the user does on to the form. The constructor makes and connects the
 * widgets first and fills the list last. From then on selection changes, ticks and double clicks
 * go straight to form_, partly through signals and partly through eventFilter, which watches the
 * list's viewport and the panel. Closing goes through done, which tells the form the outcome
 * before the dialog ends. The form is held by reference and must outlive the window.
 */
#include "ui/qt/sel_win_cert_dialog.h"

#include <algorithm>
#include <array>

#include <QCheckBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kestrel::ui {

namespace {

struct Column {
    const char* caption;
    int width;
};

// The order must match the array in columnText, which is read with the same index.
constexpr std::array<Column, 6> kColumns{{{"Certificado ID", 92},
                                          {"Empresa Certificada", 166},
                                          {"Empresa Certificadora", 162},
                                          {"Válidade De", 80},
                                          {"Válido Até", 80},
                                          {"Chave Privada", 82}}};

constexpr int kClientWidth = 700;
constexpr int kClientHeight = 345;
constexpr int kPanelHeight = 53;
constexpr QSize kButtonSize{114, 26};
constexpr int kButtonTop = 15;
// Buttons are anchored to the panel's right edge: their distance to it as designed (the tab's
// client area is the form's width less the page control's border).
constexpr int kDesignedPanelWidth = kClientWidth - 8;
// The offsets come to 692 - 430 = 262 and 692 - 566 = 126. With buttons 114 wide that leaves 22
// pixels between them and 12 to the panel's right edge.
constexpr int kOkRightOffset = kDesignedPanelWidth - 430;
constexpr int kCancelRightOffset = kDesignedPanelWidth - 566;
constexpr const char* kDefaultBoxCaption = "Usar este certificado como padrão e não perguntar novamente";

QPushButton* makeButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFixedSize(kButtonSize);
    QFont font("Tahoma", 10);
    font.setBold(true);
    button->setFont(font);
    button->setAutoDefault(false);  // Enter does not press a button, as on the original form
    return button;
}

QString columnText(const CertificateListRow& row, int column) {
    // Pointers spare copying six strings for one cell. The column must be 0 to 5, as the access
    // below is unchecked.
    const std::array<const std::string*, 6> texts{&row.serialNumber, &row.subjectName, &row.issuerName,
                                                  &row.validFrom,    &row.validTo,     &row.privateKey};
    return QString::fromStdString(*texts[static_cast<std::size_t>(column)]);
}

}  // namespace

SelWinCertDialog::SelWinCertDialog(SelectionDialogForm& form, QWidget* parent)
    : QDialog(parent), form_(form) {
    setObjectName("frmSelWinCert");
    setWindowTitle("Selecione um Certificado...");
    setFont(QFont("Tahoma", 8));
    resize(kClientWidth, kClientHeight);
    move(13, 55);

    auto* pages = new QTabWidget(this);
    pages->setObjectName("PageControl1");
    pages->addTab(buildCertificateTab(), "Lista de Certificados");
    pages->addTab(buildAboutTab(), "Sobre");
    pages->setCurrentIndex(0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);
    // Needs list_, set by buildCertificateTab, and the selection signal already connected, so that
    // preselecting a row also reaches the form.
    fillList();
}

QWidget* SelWinCertDialog::buildCertificateTab() {
    // Made without a parent; addTab gives it to the tab widget, which then owns it.
    auto* tab = new QWidget;
    tab->setObjectName("TabSheet1");

    list_ = new QTreeWidget(tab);
    list_->setObjectName("lvCerificates");
    list_->setColumnCount(static_cast<int>(kColumns.size()));
    QStringList captions;
    for (const Column& column : kColumns) {
        captions << QString::fromUtf8(column.caption);
    }
    list_->setHeaderLabels(captions);
    for (int i = 0; i < static_cast<int>(kColumns.size()); ++i) {
        list_->setColumnWidth(i, kColumns[static_cast<std::size_t>(i)].width);
    }
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Items stay in the order of form_.rows(), so an item's top-level index serves as the form's
    // row number.
    list_->setSortingEnabled(false);
    list_->header()->setSectionsMovable(false);
    list_->header()->setStretchLastSection(false);
    // Mouse events of an item view arrive at its viewport, so a filter on list_ itself would not
    // see the clicks.
    list_->viewport()->installEventFilter(this);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem*> selected = list_->selectedItems();
        // At most one item can be selected, so the first is the whole selection; -1 tells the form
        // that none is.
        form_.selectRow(selected.isEmpty() ? -1 : list_->indexOfTopLevelItem(selected.front()));
    });

    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(list_);
    layout->addWidget(buildButtonPanel());
    return tab;
}

QWidget* SelWinCertDialog::buildButtonPanel() {
    panel_ = new QWidget;
    panel_->setObjectName("Panel1");
    panel_->setFixedHeight(kPanelHeight);
    panel_->installEventFilter(this);

    defaultBox_ = new QCheckBox(QString::fromUtf8(kDefaultBoxCaption), panel_);
    defaultBox_->setObjectName("CheckBox1");
    defaultBox_->setToolTip(QString::fromUtf8(kDefaultBoxCaption));
    // As designed, but never narrower than its caption: without Tahoma the substitute font is wider.
    defaultBox_->setGeometry(16, 6, std::max(329, defaultBox_->sizeHint().width()), 17);
    // Set before the signal is connected, so the starting state is not sent back to the form as a
    // change.
    defaultBox_->setChecked(form_.defaultBoxTicked());
    connect(defaultBox_, &QCheckBox::toggled, this,
            [this](bool ticked) { form_.setDefaultBoxTicked(ticked); });

    auto* ok = makeButton("btnOK", "&OK", panel_);
    auto* cancel = makeButton("btnCancel", "&Cancelar", panel_);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    placeButtons();
    return panel_;
}

QWidget* SelWinCertDialog::buildAboutTab() {
    auto* tab = new QWidget;
    tab->setObjectName("TabSheet2");
    auto* title = new QLabel("kestrel32\nBiblioteca de transmissão para os web services da GNRE", tab);
    title->setAlignment(Qt::AlignCenter);
    auto* version = new QLabel(QString::fromStdString(form_.versionLabel()), tab);
    version->setObjectName("Label3");
    version->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(tab);
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(version);
    layout->addStretch();
    return tab;
}

void SelWinCertDialog::fillList() {
    for (const CertificateListRow& row : form_.rows()) {
        auto* item = new QTreeWidgetItem(list_);
        for (int column = 0; column < static_cast<int>(kColumns.size()); ++column) {
            item->setText(column, columnText(row, column));
        }
    }
    // The row must be an index into rows(): topLevelItem returns null for others, and the result
    // is used at once.
    if (std::optional<int> row = form_.selectedRow()) {
        list_->topLevelItem(*row)->setSelected(true);
    }
}

void SelWinCertDialog::placeButtons() {
    // At a width of 692 the buttons start at 430 and 566, at 800 they start at 538 and 674.
    // eventFilter calls this again when the panel is resized, which keeps them at the right edge.
    const int width = panel_->width() > 0 ? panel_->width() : kDesignedPanelWidth;
    // Found by object name, so both buttons must already be children of the panel, and a name
    // changed in buildButtonPanel must change here too.
    panel_->findChild<QPushButton*>("btnOK")->move(width - kOkRightOffset, kButtonTop);
    panel_->findChild<QPushButton*>("btnCancel")->move(width - kCancelRightOffset, kButtonTop);
}

bool SelWinCertDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == panel_ && event->type() == QEvent::Resize) {
        placeButtons();
    } else if (watched == list_->viewport()) {
        const bool press = event->type() == QEvent::MouseButtonPress;
        const bool doubleClick = event->type() == QEvent::MouseButtonDblClick;
        if (press || doubleClick) {
            // A click on a row selects it; a click on empty space clears the selection, as in a
            // report-style list.
            const QModelIndex at = list_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            if (!at.isValid()) {
                list_->clearSelection();
            } else if (doubleClick) {
                // Selects the row now, so the selection signal has updated the form before it is
                // asked about the double click below.
                list_->setCurrentIndex(at);
            }
        }
        // The form is asked even when the double click hit empty space, by then with the selection
        // cleared. If it agrees, the window closes as with OK and the event stops here; otherwise
        // the list handles it as usual.
        if (doubleClick && form_.lvCerificatesDblClick()) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SelWinCertDialog::done(int result) {
    // Both accept and reject end here, and Escape or the window's close button arrive as reject.
    // The form is told first, so it is up to date when exec returns.
    form_.FormClose(result == QDialog::Accepted ? ModalResult::Ok : ModalResult::Cancel);
    QDialog::done(result);
}

}  // namespace kestrel::ui
