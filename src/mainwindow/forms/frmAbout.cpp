/*
 * Builds the fixed-size About dialog: a white window with a title, a small raised mark, the given
 * version and driver texts, a wrapped description and notice, two pictures and a default OK button
 * that accepts. A grid puts the pictures in column 0 and the texts in column 1, which takes all
 * the spare width. The width is fixed at 440 and the height at the layout's preferred height. The
 * dialog is then centred on the owner's screen, or on the primary screen without an owner.
 */
#include "mainwindow/forms/frmAbout.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace {
// Names the label and returns it, so a label can be made and named in one expression.
QLabel* named(QLabel* label, const char* name) {
    label->setObjectName(QLatin1String(name));
    return label;
}
} // namespace

frmAbout::frmAbout(const Texts& texts, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Application Information"));
    // With background filling on and a white Window colour, the whole dialog behind its labels is
    // painted white.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto* title = named(new QLabel(QStringLiteral("Corvane Pro   2014"), this), "lblTitle");
    QFont big = title->font();
    big.setPointSizeF(18);
    big.setBold(true);
    title->setFont(big);
    auto* trademark = named(new QLabel(QStringLiteral("TM"), this), "lblTrademark");
    QFont small = trademark->font();
    small.setPointSizeF(7);
    trademark->setFont(small);
    trademark->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* version = named(new QLabel(texts.version, this), "lblVersion");
    auto* description =
        named(new QLabel(QStringLiteral("Turning Machine Control and CNC Program Verification for "
                                        "Microsoft Windows (tm) Based PC's"),
                         this),
              "lblDescription");
    description->setWordWrap(true);
    auto* driver = named(new QLabel(texts.driver, this), "lblHVDrvRev");
    auto* disclaimer = named(
        new QLabel(QStringLiteral("This program moves a machine tool. Check every part program "
                                  "in Graphic mode before machining, keep clear of moving parts "
                                  "and know where the emergency stop is."),
                   this),
        "lblDisclaimer");
    disclaimer->setWordWrap(true);
    QFont note = disclaimer->font();
    note.setPointSizeF(8);
    disclaimer->setFont(note);

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 12);
    grid->setHorizontalSpacing(12);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(2);
    titleRow->addWidget(title);
    titleRow->addWidget(trademark);
    titleRow->addStretch(1);
    // picIcon spans rows 0 and 1 beside the title and version, and picProduct spans rows 2 and 3
    // beside the description and driver. The notice spans both columns below them.
    grid->addWidget(picture("picIcon", texts.logoPath), 0, 0, 2, 1, Qt::AlignTop);
    grid->addLayout(titleRow, 0, 1);
    grid->addWidget(version, 1, 1);
    grid->addWidget(description, 2, 1);
    grid->addWidget(driver, 3, 1);
    grid->addWidget(picture("picProduct", texts.productPath), 2, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(disclaimer, 4, 0, 1, 2);
    grid->addWidget(ok, 5, 1, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    setFixedWidth(440);
    // Fixed after the width, this height is what the layout asks for, so the dialog cannot be
    // resized either way.
    setFixedHeight(sizeHint().height());

    // Centred on the screen, not on its owner.
    if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// A file that fails to load leaves the label blank, but the label still takes 48 by 48, so the
// grid keeps its shape. A loaded picture is scaled to fit while keeping its proportions: 96 by 64
// becomes 48 by 32.
QLabel* frmAbout::picture(const char* name, const QString& path) {
    auto* label = named(new QLabel(this), name);
    const QPixmap pixmap(path);
    if (!pixmap.isNull())
        label->setPixmap(pixmap.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    label->setFixedSize(48, 48);
    return label;
}
