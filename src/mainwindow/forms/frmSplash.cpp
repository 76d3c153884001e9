/*
 * Builds the frameless splash window: a white palette and a boxed column of centred labels for the
 * name with its trademark sign, the year, the version, a loading caption and a notice. The outer
 * layout is fixed in size, so the window takes exactly the size its contents ask for. The
 * constructor starts a 250 ms timer that adds dots to the loading caption; showPleaseWait stops it
 * and leaves a fixed caption.
 */
#include "mainwindow/forms/frmSplash.h"

#include "mainwindow/AboutText.h"
#include "platform/AppInfo.h"

#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kLoading = QStringLiteral("Loading");

// The splash's own typefaces where the system has them, else a plain sans of the same weight.
QFont splashFont(const QString& family, double points, QFont::Weight weight) {
    // When the family is missing, DejaVu Sans is used at the requested size and weight.
    QFont f(QFontDatabase::hasFamily(family) ? family : QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(points);
    f.setWeight(weight);
    return f;
}

// Creates a named, centred label that is owned by the parent.
QLabel* label(QWidget* parent, const char* name, const QString& text, const QFont& font) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setFont(font);
    l->setAlignment(Qt::AlignCenter);
    return l;
}
} // namespace

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QString());
    // The splash shows without taking keyboard focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);
    setAutoFillBackground(true);

    const QFont title = splashFont(QStringLiteral("Arial"), 27.75, QFont::Bold);
    Label1 = label(this, "Label1", QString::fromLatin1(kAppTitle), title);
    lblTrademark = label(this, "lblTrademark", QString(QChar(0x2122)),
                         splashFont(QStringLiteral("Arial"), 12, QFont::Bold));
    // Aligned to the top left, the trademark sign sits high beside the name.
    lblTrademark->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label2 = label(this, "Label2", QStringLiteral("2014"), title);
    lblVersion = label(this, "lblVersion", QString(),
                       splashFont(QStringLiteral("Arial"), 15.75, QFont::Bold));
    lblLoading = label(this, "lblLoading", kLoading,
                       splashFont(QStringLiteral("Arial Black"), 12, QFont::Black));
    lblLoading->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The minimum width fits the caption with six dots, so the label does not grow as the dots are
    // added.
    lblLoading->setMinimumWidth(lblLoading->fontMetrics().horizontalAdvance(kLoading + "......"));
    lblNotice = label(this, "lblNotice", QStringLiteral("Lathe control by Velkor"),
                      splashFont(QStringLiteral("Arial"), 9, QFont::Normal));

    lblVersion->setText(versionCaption(kVersionMajor, kVersionMinor, kVersionRevision));

    auto* border = new QFrame(this);
    border->setFrameShape(QFrame::Box);
    auto* name = new QHBoxLayout;
    name->addStretch();
    name->addWidget(Label1);
    name->addWidget(lblTrademark);
    name->addStretch();
    auto* loading = new QHBoxLayout;
    loading->addStretch();
    loading->addWidget(lblLoading);
    loading->addStretch();
    auto* inside = new QVBoxLayout(border);
    inside->setContentsMargins(40, 24, 40, 16);
    inside->addLayout(name);
    inside->addWidget(Label2);
    inside->addSpacing(12);
    inside->addWidget(lblVersion);
    inside->addSpacing(12);
    inside->addLayout(loading);
    inside->addSpacing(12);
    inside->addWidget(lblNotice);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(border);
    // SetFixedSize makes the window follow its layout's size hint and prevents resizing.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    tmrLoadTimer = new QTimer(this);
    tmrLoadTimer->setObjectName(QStringLiteral("tmrLoadTimer"));
    // One dot is added every quarter second.
    tmrLoadTimer->setInterval(250);
    connect(tmrLoadTimer, &QTimer::timeout, this, &frmSplash::tmrLoadTimer_Timer);
    tmrLoadTimer->start();
}

void frmSplash::showCentred() {
    // The size is fixed before centring so that rect() already has the final size when the offset
    // from the screen's centre is computed.
    adjustSize();
    if (const QScreen* s = screen())
        move(s->geometry().center() - rect().center());
    show();
    repaint();
}

void frmSplash::tmrLoadTimer_Timer() {
    ++ticks_;
    // The dot is added before the check, so on the seventh tick the added dot is replaced in the
    // same call and never drawn.
    lblLoading->setText(lblLoading->text() + QLatin1Char('.'));
    if (ticks_ >= 7) {
        ticks_ = 1;
        lblLoading->setText(kLoading);
    }
}

void frmSplash::showPleaseWait() {
    QFont f = lblLoading->font();
    f.setPointSizeF(11);
    lblLoading->setFont(f);
    lblLoading->setText(QStringLiteral("Please Wait!"));
    // Stopping the timer keeps dots from being added to the new caption.
    tmrLoadTimer->stop();
    // repaint() draws the caption at once rather than waiting for the event loop.
    lblLoading->repaint();
}
