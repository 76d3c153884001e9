/*
 * Shows the X and Z counts of an encoder readout in a fixed-size tool window, refreshed by a
 * timer. The constructor builds the labels, the unit choice and four buttons, then lets the
 * readout load; loading may rewrite the caption and decides whether tracking starts at once. Each
 * tick asks the readout for both texts, in program units or steps by the radio choice, and a tick
 * the readout refuses closes the window. Every way out passes through done, which closes the
 * readout only once.
 */
#include "motion/forms/frmDRO.h"

#include "motion/EncoderReadout.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

frmDRO::frmDRO(EncoderReadout& readout, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      readout_(readout) {
    setObjectName(QStringLiteral("frmDRO"));
    setFixedSize(420, 210);
    // Bold axis letter left of its readout; nothing refers to it later, so no pointer is returned.
    const auto axis = [this](const char* name, const char* text, int y) {
        auto* l = new QLabel(QLatin1String(text), this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(12, y, 24, 40);
        QFont f = l->font();
        f.setPointSizeF(16);
        f.setBold(true);
        l->setFont(f);
    };
    // Right-aligned, monospace readout, so the digits keep their columns as the counts change.
    const auto readoutLabel = [this](const char* name, int y) {
        auto* l = new QLabel(QStringLiteral("0"), this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(40, y, 220, 40);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, Qt::black);
        p.setColor(QPalette::WindowText, Qt::green);
        l->setPalette(p);
        QFont f(QStringLiteral("Lucida Console"));
        f.setStyleHint(QFont::Monospace);
        f.setPointSize(18);
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    axis("Label5", "X", 14);
    XReadout = readoutLabel("XReadout", 14);
    axis("Label8", "Z", 62);
    ZReadout = readoutLabel("ZReadout", 62);

    auto* units = new QGroupBox(QStringLiteral("Units of Measure:"), this);
    units->setGeometry(272, 10, 138, 92);
    optRealNumbers = new QRadioButton(QStringLiteral("Real Numbers"), units);
    optRealNumbers->setObjectName(QStringLiteral("optRealNumbers"));
    optRealNumbers->setGeometry(10, 24, 124, 24);
    // Real numbers is the starting choice, so the first tick shows program units.
    optRealNumbers->setChecked(true);
    optSteps = new QRadioButton(QStringLiteral("Steps"), units);
    optSteps->setObjectName(QStringLiteral("optSteps"));
    optSteps->setGeometry(10, 56, 124, 24);

    const auto button = [this](const char* name, const char* caption, int x) {
        auto* b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, 150, 92, 34);
        b->setAutoDefault(false);
        return b;
    };
    cmdTrack = button("cmdTrack", "&Track", 12);
    cmdHold = button("cmdHold", "&Hold", 112);
    cmdClear = button("cmdClear", "Clea&r", 212);
    cmdClose = button("cmdClose", "&Close", 312);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, [this] { tick(); });
    // A radio click ticks at once, so the new unit shows even while Hold has the timer stopped.
    connect(optRealNumbers, &QRadioButton::clicked, this, [this] { tick(); });
    connect(optSteps, &QRadioButton::clicked, this, [this] { tick(); });
    connect(cmdHold, &QPushButton::clicked, Timer1, &QTimer::stop);
    connect(cmdTrack, &QPushButton::clicked, this, [this] { Timer1->start(); });
    // Clear always restarts the timer afterwards, so it also ends a Hold.
    connect(cmdClear, &QPushButton::clicked, this, [this] {
        Timer1->stop();
        readout_.Clear();
        Timer1->start();
    });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    QString caption = QStringLiteral("Encoder DRO");
    // Load may change the caption handed in; its result decides whether tracking starts before the
    // window shows.
    const bool run = readout_.Load(caption);
    setWindowTitle(caption);
    Timer1->setInterval(EncoderReadout::kTickMs);
    if (run)
        Timer1->start();
    if (owner)
        move(owner->geometry().center() - QPoint(width() / 2, height() / 2));
}

void frmDRO::tick() {
    QString x, z;
    // A false from Tick ends the dialog as rejected; the labels keep their last texts.
    if (!readout_.Tick(optRealNumbers->isChecked(), x, z)) {
        done(QDialog::Rejected);
        return;
    }
    XReadout->setText(x);
    ZReadout->setText(z);
}

void frmDRO::done(int result) {
    // A second done (Close, a refused tick, the close box) returns here, so the readout is never
    // closed twice; the timer is stopped first, so no tick reaches a closed readout.
    if (closed_)
        return;
    closed_ = true;
    Timer1->stop();
    readout_.Close();
    QDialog::done(result);
}
