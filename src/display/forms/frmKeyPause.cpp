/*
 * Runs the pause box and the threading-abort box over one PauseControl. The pause box reads its
 * check boxes and last place from the control, lets Open choose the kind and reshapes its buttons
 * for it. Each button marks the box answered, hands the control the box's answer and accepts,
 * while a 100 ms timer polls the control and may close the box by itself. Every close passes
 * through done, which stops the timer and unloads the control once.
 */
#include "display/forms/frmKeyPause.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
const QString kSystemMessage = QStringLiteral("System Message");
} // namespace

frmKeyPause::frmKeyPause(PauseControl& control, QPoint origin, QWidget* parent)
    : PromptDialog(kSystemMessage, parent), control_(control) {
    setObjectName(QStringLiteral("frmKeyPause"));
    Label1 = addTitle(QStringLiteral(" <PROGRAM PAUSE>"));
    Label2 = new QLabel(QStringLiteral("Close shield to continue machining..."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->hide();
    chkCannedCycleSingleStep =
        new QCheckBox(QStringLiteral("Single-Step within Canned Cycles ? "), this);
    chkCannedCycleSingleStep->setObjectName(QStringLiteral("chkCannedCycleSingleStep"));
    chkSkipComments =
        new QCheckBox(QStringLiteral("No pause on comment lines when stepping. "), this);
    chkSkipComments->setObjectName(QStringLiteral("chkSkipComments"));
    cmdStep = addButton("cmdStep", QStringLiteral("&Step"));
    cmdCont = addButton("cmdCont", QStringLiteral("&Continue"));
    cmdStop = addButton("cmdStop", QStringLiteral("Stop &Program"));
    setDefaultButton(cmdStep);
    setCancelButton(cmdStop);
    // The box is the operator's wait, with no bound of its own; its tick reads the board's hold
    // and abort inputs once (PauseControl::Timer), never in a loop, and a stop closes the box.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 3);
    grid->addWidget(Label2, 1, 0, 1, 3);
    grid->addWidget(chkCannedCycleSingleStep, 2, 0, 1, 3);
    grid->addWidget(chkSkipComments, 3, 0, 1, 3);
    grid->addWidget(cmdStep, 4, 0);
    grid->addWidget(cmdCont, 4, 1);
    grid->addWidget(cmdStop, 4, 2);

    chkCannedCycleSingleStep->setChecked(control_.cannedCycleSingleStep());
    chkSkipComments->setChecked(control_.skipComments());
    const PauseControl::Place place = control_.boxPlace();
    // Both coordinates must be nonzero. A stored 1500, 3000 twips opens at 100, 200 pixels, while
    // a box saved at left 0 reopens at origin.
    if (place.left != 0 && place.top != 0)
        move(place.left / kTwipsPerPixel, place.top / kTwipsPerPixel);
    else
        move(origin);

    // Called after the box is placed and its check boxes are loaded; the kind it returns decides
    // the layout below.
    kind_ = control_.Open();
    switch (kind_) {
    case PauseControl::Kind::Program:
        break;
    case PauseControl::Kind::ManualMove:
        Label1->setText(QStringLiteral("    <Motion Paused>"));
        cmdStep->hide();
        cmdStop->setText(QStringLiteral("&Abort"));
        break;
    case PauseControl::Kind::Shield:
        Label1->setText(QStringLiteral("      <Shield Pause>"));
        cmdStep->hide();
        Label2->show();
        break;
    }
    // The default button is Step; where it is hidden Enter continues.
    if (cmdStep->isHidden()) {
        // Cleared first, so that the hidden Step no longer holds the default.
        cmdStep->setDefault(false);
        setDefaultButton(cmdCont);
    }

    connect(cmdCont, &QPushButton::clicked, this, [this] {
        answered_ = true;
        control_.Continue(answer());
        accept();
    });
    connect(cmdStep, &QPushButton::clicked, this, [this] {
        answered_ = true;
        control_.Step(answer());
        accept();
    });
    connect(cmdStop, &QPushButton::clicked, this, [this] {
        answered_ = true;
        // True only while the caption is unchanged, that is for program and shield pauses; the
        // manual move's Abort passes false.
        control_.Stop(cmdStop->text() == QLatin1String("Stop &Program"));
        accept();
    });
    connect(Timer1, &QTimer::timeout, this, &frmKeyPause::onTimer);
    Timer1->start();
}

PauseControl::Answer frmKeyPause::answer() const {
    // Converts pixels back to twips, so x 100 is stored as 1500 and the next box reopens where
    // this one stood.
    return PauseControl::Answer{x() * kTwipsPerPixel, y() * kTwipsPerPixel,
                                chkCannedCycleSingleStep->isChecked(),
                                chkSkipComments->isChecked()};
}

void frmKeyPause::onTimer() {
    // The watch yields to the event loop; a tick that comes meanwhile is not served twice.
    if (ticking_ || answered_)
        return;
    ticking_ = true;
    const PauseControl::Tick tick = control_.Timer();
    ticking_ = false;
    // A tick that closes the box sends no Continue, Step or Stop itself. answered_ stops later
    // ticks and lets a later reject close normally.
    if (tick != PauseControl::Tick::StayOpen) {
        answered_ = true;
        accept();
    }
}

void frmKeyPause::reject() {
    // The close box and Esc stop the program.
    if (!answered_) {
        // Clicking Stop sets answered_ and accepts, so an unanswered reject never reaches
        // PromptDialog::reject.
        cmdStop->click();
        return;
    }
    PromptDialog::reject();
}

void frmKeyPause::done(int result) {
    Timer1->stop();
    // accept and reject both end in done, and a close from a tick or a button may come after
    // another one; the flag keeps Unload to a single call.
    if (!unloaded_) {
        unloaded_ = true;
        control_.Unload();
    }
    PromptDialog::done(result);
}

frmKeyAbort::frmKeyAbort(PauseControl& control, QWidget* parent)
    : PromptDialog(kSystemMessage, parent), control_(control) {
    setObjectName(QStringLiteral("frmKeyAbort"));
    Label1 = addTitle(QStringLiteral(" <THREADING ABORTED>"));
    cmdStop = addButton("cmdStop", QStringLiteral("&OK"));
    setDefaultButton(cmdStop);
    // OK is both the default and the cancel button, so Enter, Esc and the close box all run
    // AbortOk, and ended_ keeps that to once.
    setCancelButton(cmdStop);
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(cmdStop, 1, 0, Qt::AlignHCenter);
    connect(cmdStop, &QPushButton::clicked, this, [this] {
        ended_ = true;
        control_.AbortOk();
        accept();
    });
}

void frmKeyAbort::reject() {
    // Closed by its close box the run ends as OK ends it: the pass was abandoned either way.
    if (!ended_) {
        cmdStop->click();
        return;
    }
    PromptDialog::reject();
}
