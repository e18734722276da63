/*
 * Builds a tab whose left column stacks a preview, a read-only help text and a read-only log,
 * beside a fixed-width white panel of labels and two drawn pictures. The constructor makes the
 * left column, then calls the panel builder while filling the outer layout. Preview and log are
 * kept as members so that the window can reach them through the accessors; the other widgets are
 * held by their Qt parents alone.
 */
#include "gui/info_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "gui/xml_preview.h"

namespace kestrel::editor {

const char kGnrePortalAddress[] = "http://www.gnre.pe.gov.br/gnre/portal/GNRE_Principal.jsp";

namespace {

constexpr int kHelpHeight = 200;
constexpr int kLogHeight = 93;
constexpr int kPanelWidth = 341;

// The parent owns the label. Word wrap lets a long text grow in height instead of being cut at the
// panel's fixed width.
QLabel* NewLabel(const QString& objectName, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    return label;
}

// A guide form: a sheet with ruled fields and a green payment stamp.
QPixmap GuidePicture() {
    QPixmap picture(160, 110);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x33, 0x33, 0x33), 2));
    painter.drawRect(30, 8, 100, 94);
    painter.setPen(QPen(QColor(0x99, 0x99, 0x99), 1));
    // Draws six lines, at y = 24, 36, 48, 60, 72 and 84, each 10 pixels inside the sheet's left
    // and right edges.
    for (int y = 24; y <= 84; y += 12) {
        painter.drawLine(40, y, 120, y);
    }
    painter.setPen(QPen(QColor(0x00, 0x80, 0x00), 3));
    // A radius of 16 around (108, 78) spans x 92 to 124 and y 62 to 94, so the stamp stays within
    // the sheet, which ends at x 130 and y 102. It is drawn after the ruled lines to lie over
    // them.
    painter.drawEllipse(QPoint(108, 78), 16, 16);
    // The two strokes share the point (106, 85) and form a check mark.
    painter.drawLine(100, 78, 106, 85);
    painter.drawLine(106, 85, 117, 70);
    return picture;
}

// Two arrows between states: the interstate operation that a guide pays for.
QPixmap InterstatePicture() {
    QPixmap picture(160, 60);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x00, 0x66, 0xcc));
    painter.drawEllipse(QPoint(30, 30), 18, 18);
    painter.setBrush(QColor(0x00, 0x80, 0x00));
    painter.drawEllipse(QPoint(130, 30), 18, 18);
    painter.setPen(QPen(QColor(0x33, 0x33, 0x33), 3));
    // The circles end at x 48 and begin at x 112, which leaves a gap of 4 pixels at the outer end
    // of each arrow. The upper arrow points right and the lower one left, each with a single barb
    // at its tip.
    painter.drawLine(52, 24, 106, 24);
    painter.drawLine(98, 18, 106, 24);
    painter.drawLine(54, 36, 108, 36);
    painter.drawLine(54, 36, 62, 42);
    return picture;
}

QLabel* NewPicture(const QString& objectName, const QPixmap& pixmap, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignHCenter);
    label->setPixmap(pixmap);
    return label;
}

}  // namespace

InfoTab::InfoTab(const QString& helpText, QWidget* parent) : QWidget(parent) {
    auto* left = new QWidget(this);
    left->setObjectName(QStringLiteral("Panel1"));

    preview_ = new XmlPreview(left);
    preview_->setObjectName(QStringLiteral("WebBrowser1"));

    auto* help = new QPlainTextEdit(helpText, left);
    help->setObjectName(QStringLiteral("Memo3"));
    help->setReadOnly(true);
    help->setFixedHeight(kHelpHeight);
    help->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    help->setStyleSheet(QStringLiteral("QPlainTextEdit { color: blue; font-weight: bold; }"));

    log_ = new QPlainTextEdit(left);
    log_->setObjectName(QStringLiteral("Memo1"));
    // Read-only stops typing by the user; code can still append lines.
    log_->setReadOnly(true);
    log_->setFixedHeight(kLogHeight);
    log_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    // Only the preview has a stretch factor and the two texts have fixed heights, so it takes all
    // the height left over: in a column of 700 pixels, 700 - 200 - 93 = 407, less the layout's
    // spacing.
    leftLayout->addWidget(preview_, 1);
    leftLayout->addWidget(help);
    leftLayout->addWidget(log_);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(left, 1);
    layout->addWidget(buildInformationPanel());
}

QWidget* InfoTab::buildInformationPanel() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel2"));
    panel->setFixedWidth(kPanelWidth);
    // A plain child widget does not paint its palette's background by default, so without this the
    // white set below would not show.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    // Set along with the white background, so that labels stay readable under a dark desktop
    // theme, whose text colour may be light.
    palette.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(palette);

    auto* title = NewLabel(QStringLiteral("Label1"), QStringLiteral("Formatado para versão 2.00"), panel);
    auto* manual =
        NewLabel(QStringLiteral("Label2"), QStringLiteral("Conforme Manual versão 2.05 - Março/2021"), panel);
    auto* gnre = NewLabel(QStringLiteral("Label3"), QStringLiteral("GNRE"), panel);
    QFont gnreFont(QStringLiteral("Arial Black"));
    // A size in pixels keeps the title in proportion to the panel, whose width is also in pixels.
    gnreFont.setPixelSize(32);
    gnreFont.setBold(true);
    gnre->setFont(gnreFont);
    gnre->setStyleSheet(QStringLiteral("color: red;"));
    auto* portal = NewLabel(QStringLiteral("Label4"), QString::fromLatin1(kGnrePortalAddress), panel);
    portal->setStyleSheet(QStringLiteral("color: green; font-weight: bold;"));
    portal->setCursor(Qt::PointingHandCursor);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(12, 16, 12, 16);
    layout->setSpacing(12);
    layout->addWidget(title);
    layout->addWidget(manual);
    layout->addWidget(NewPicture(QStringLiteral("Image1"), GuidePicture(), panel));
    layout->addWidget(gnre);
    layout->addWidget(portal);
    layout->addWidget(NewPicture(QStringLiteral("Image2"), InterstatePicture(), panel));
    // Takes up the spare height at the bottom, which keeps the labels and pictures together at the
    // top.
    layout->addStretch(1);
    return panel;
}

}  // namespace kestrel::editor
