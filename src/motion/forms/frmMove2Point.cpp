/*
 * Builds the Move To Point window and passes its choices to a MoveToPoint object, which supplies
 * the mode, the texts to show, the range checks and the move itself. On the first show the window
 * takes its mode from that object, fills the boxes for Absolute and activates it. Accept checks
 * each box and then hands the raw texts on. The first done() closes the object, and only that
 * once. While the object reports a move, the event filter turns any key press into the pause box;
 * spindle and coolant clicks press the main window's buttons and rewrite the captions from the
 * machine state.
 */
#include "motion/forms/frmMove2Point.h"

#include "interpreter/RunnerPorts.h"
#include "motion/MoveToPoint.h"
#include "platform/forms/SelectAllText.h"
#include "platform/OperatorPrompts.h"
#include "settings/MachineState.h"
#include "settings/NumberEntry.h"
#include "settings/RunState.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>

namespace {
// Sets the Qt object name and returns the same widget, so that a new-expression can be named
// inside one assignment.
template <class W> W* named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

// A centred box 90 pixels wide, passed to SelectAllOnFocus; callers may narrow it afterwards, as
// the feed rate box is.
QLineEdit* entry(QWidget* parent, const char* name, const QString& text) {
    auto* box = named(new QLineEdit(text, parent), name);
    box->setAlignment(Qt::AlignCenter);
    box->setFixedWidth(90);
    SelectAllOnFocus(box);
    return box;
}
} // namespace

frmMove2Point::frmMove2Point(MoveToPoint& move, const MachineState& machine, RunState& run,
                             RunDialogs& dialogs, MainOutputButtons& buttons,
                             OperatorPrompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      move_(move), machine_(machine), run_(run), dialogs_(dialogs), buttons_(buttons),
      prompts_(prompts) {
    setObjectName(QStringLiteral("frmMove2Point"));
    setWindowTitle(QStringLiteral("Move To Point"));
    setModal(true);

    txtXdist = entry(this, "txtXdist", QStringLiteral("0"));
    txtZdist = entry(this, "txtZdist", QStringLiteral("0"));
    optRelative = named(new QRadioButton(QStringLiteral("Relative"), this), "optRelative");
    optAbsolute = named(new QRadioButton(QStringLiteral("Absolute"), this), "optAbsolute");
    optMaxSpeed = named(new QRadioButton(QStringLiteral("Rapid"), this), "optMaxSpeed");
    optM2P_Feed = named(new QRadioButton(QStringLiteral("FeedRate"), this), "optM2P_Feed");
    // Two groups of options on one window.
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(optRelative);
    kinds->addButton(optAbsolute);
    auto* speeds = new QButtonGroup(this);
    speeds->addButton(optMaxSpeed);
    speeds->addButton(optM2P_Feed);
    // Relative and Rapid start checked; showEvent may move the first group to Absolute.
    optRelative->setChecked(true);
    optMaxSpeed->setChecked(true);
    txtM2P_feedrate = entry(this, "txtM2P_feedrate", QStringLiteral("10"));
    txtM2P_feedrate->setFixedWidth(60);
    cmdSpindle = named(new QPushButton(QStringLiteral("&Spindle On"), this), "cmdSpindle");
    cmdCoolant = named(new QPushButton(QStringLiteral("Coo&lant On"), this), "cmdCoolant");
    cmdAccept = named(new QPushButton(QStringLiteral("&Accept"), this), "cmdAccept");
    cmdReset = named(new QPushButton(QStringLiteral("&Reset"), this), "cmdReset");
    cmdCancel = named(new QPushButton(QStringLiteral("&Cancel"), this), "cmdCancel");
    // Only Accept is the default; the other buttons do not become the default when they take the
    // focus, so Enter presses Accept.
    cmdAccept->setDefault(true);
    for (QPushButton* b : {cmdSpindle, cmdCoolant, cmdReset, cmdCancel})
        b->setAutoDefault(false);
    // Takes the focus while the tool moves, out of sight, so that no control acts on a key.
    KeyCatch = named(new QLineEdit(this), "KeyCatch");
    // Placed far outside the window, so it is never seen but can still hold the focus.
    KeyCatch->setGeometry(-1000, -1000, 10, 10);

    auto* point = new QGridLayout;
    point->addWidget(new QLabel(QStringLiteral("X"), this), 0, 0, Qt::AlignRight);
    point->addWidget(txtXdist, 0, 1);
    point->addWidget(new QLabel(QStringLiteral("Z"), this), 1, 0, Qt::AlignRight);
    point->addWidget(txtZdist, 1, 1);
    auto* kind = new QVBoxLayout;
    kind->addWidget(optRelative);
    kind->addWidget(optAbsolute);
    point->addLayout(kind, 0, 2, 2, 1);
    auto* speed = new QGridLayout;
    speed->addWidget(optMaxSpeed, 0, 0);
    speed->addWidget(optM2P_Feed, 1, 0);
    speed->addWidget(txtM2P_feedrate, 1, 1);
    speed->addWidget(new QLabel(QStringLiteral("ipm"), this), 1, 2);
    auto* outputs = new QHBoxLayout;
    outputs->addWidget(cmdSpindle);
    outputs->addWidget(cmdCoolant);
    auto* commands = new QHBoxLayout;
    commands->addWidget(cmdAccept);
    commands->addWidget(cmdReset);
    commands->addWidget(cmdCancel);
    auto* root = new QVBoxLayout(this);
    root->addLayout(point);
    root->addLayout(speed);
    root->addLayout(outputs);
    root->addLayout(commands);
    root->setSizeConstraint(QLayout::SetFixedSize);

    // Absolute may hand back texts for the two boxes; when it gives none, the boxes keep what was
    // typed. Relative's return is not used.
    connect(optAbsolute, &QRadioButton::clicked, this, [this] {
        if (const auto texts = move_.choose(MoveToPoint::Absolute))
            putTexts(*texts);
    });
    connect(optRelative, &QRadioButton::clicked, this,
            [this] { move_.choose(MoveToPoint::Relative); });
    // Any edit of the feed rate selects FeedRate; the box's "10" is set before this connection, so
    // the starting text does not select it.
    connect(txtM2P_feedrate, &QLineEdit::textChanged, this,
            [this] { optM2P_Feed->setChecked(true); });
    connect(cmdSpindle, &QPushButton::clicked, this, [this] {
        buttons_.pressSpindleButton();
        showOutputCaptions();
    });
    connect(cmdCoolant, &QPushButton::clicked, this, [this] {
        buttons_.pressCoolantButton();
        showOutputCaptions();
    });
    connect(cmdAccept, &QPushButton::clicked, this, &frmMove2Point::cmdAccept_Click);
    connect(cmdReset, &QPushButton::clicked, this, &frmMove2Point::cmdReset_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Every key reaches the window first, whichever control has the focus.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // The window itself is filtered too, for keys that arrive when no child has the focus; widgets
    // created after this loop are not filtered.
    installEventFilter(this);
}

// texts[0] goes to X and texts[1] to Z.
void frmMove2Point::putTexts(const std::array<QString, 2>& texts) {
    txtXdist->setText(texts[0]);
    txtZdist->setText(texts[1]);
}

void frmMove2Point::showOutputCaptions() {
    // A SpindleState of 0 or below reads as off and any positive value as on; coolant reads as on
    // only when CoolantOn is exactly 1.
    cmdSpindle->setText(machine_.SpindleState <= 0 ? QStringLiteral("&Spindle On")
                                                   : QStringLiteral("&Spindle Off"));
    cmdCoolant->setText(machine_.CoolantOn == 1 ? QStringLiteral("Coo&lant Off")
                                                : QStringLiteral("Coo&lant On"));
}

void frmMove2Point::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Later show events only reach QDialog, so the mode, the texts and activate() are applied once
    // per window.
    if (opened_)
        return;
    opened_ = true;
    // A mode that is neither Absolute nor Relative leaves the constructor's Relative checked and
    // tells the object nothing.
    if (move_.mode() == MoveToPoint::Absolute) {
        optAbsolute->setChecked(true);
        if (const auto texts = move_.choose(MoveToPoint::Absolute))
            putTexts(*texts);
    } else if (move_.mode() == MoveToPoint::Relative) {
        optRelative->setChecked(true);
        move_.choose(MoveToPoint::Relative);
    }
    showOutputCaptions();
    move_.activate();
    txtXdist->setFocus();
}

void frmMove2Point::cmdAccept_Click() {
    // A point typed with a decimal comma would send the tool to its whole part: such a box is
    // named and nothing moves. So is a point beyond the axis's step counter, which would go to
    // the board as no move at all.
    const std::pair<const char*, QLineEdit*> boxes[] = {
        {"X", txtXdist}, {"Z", txtZdist}, {"FeedRate", txtM2P_feedrate}};
    // Boxes are checked in the order X, Z, FeedRate, and the first refusal ends the click. An
    // unreadable feed rate is refused only when FeedRate is chosen: at Rapid, "abc" there passes.
    // Only X and Z get the counter check, told which axis it is and whether the point is absolute.
    for (const auto& [label, box] : boxes) {
        const std::optional<double> number = numericEntry(box->text());
        std::optional<QString> refusal;
        if (!number) {
            if (box != txtM2P_feedrate || optM2P_Feed->isChecked())
                refusal = notNumericMessage(QLatin1String(label), box->text());
        } else if (box != txtM2P_feedrate) {
            refusal = move_.beyondCounter(QLatin1String(label), box == txtXdist,
                                          static_cast<float>(*number), optAbsolute->isChecked());
        }
        if (!refusal)
            continue;
        // After the message, the focus goes back to the refused box with its text selected, so the
        // next typing replaces it.
        prompts_.messageBox(*refusal, MsgButtons::OkOnly, MsgIcon::Exclamation, windowTitle());
        box->setFocus();
        box->selectAll();
        return;
    }
    // The hidden catcher takes the focus before the move starts, so no visible control keeps it.
    KeyCatch->setFocus();
    // The texts go on as typed, not as the parsed numbers; the feed rate text is passed even at
    // Rapid, with the feed flag false.
    move_.accept(
        {txtXdist->text(), txtZdist->text(), optM2P_Feed->isChecked(), txtM2P_feedrate->text()},
        optAbsolute->isChecked());
}

void frmMove2Point::cmdReset_Click() {
    // The reset texts depend on whether Absolute is checked.
    putTexts(move_.resetTexts(optAbsolute->isChecked()));
}

void frmMove2Point::done(int result) {
    // closed_ makes move_.close() run only on the first done(); Cancel is disabled from then on.
    if (!closed_) {
        closed_ = true;
        cmdCancel->setEnabled(false);
        move_.close();
    }
    QDialog::done(result);
}

bool frmMove2Point::eventFilter(QObject* watched, QEvent* event) {
    // A key press during a move sets pause source 0 on an OperationState over the run state and
    // opens the pause box. Returning true stops the key there, so no control acts on it. Releases,
    // and every key while nothing moves, go on to QDialog.
    if (event->type() == QEvent::KeyPress && move_.moving()) {
        OperationState pausing(run_);
        pausing.pauseSource(0);
        dialogs_.ShowKeyPause();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
