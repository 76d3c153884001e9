/*
 * Builds the Diagnostics dialog and serves as view and message sink for the DiagnosticsSession it
 * owns: the session fills the boxes at start, runs a test from their text on Begin, and calls back
 * to append messages, mark the window busy, update the start speed and caption, and show results.
 * While busy, Exit and Esc do nothing and the close box stops the test, closing the window once
 * Begin returns. An application-wide event filter selects line-edit text on focus and turns pause
 * keys into the pause window while a program runs.
 */
#include "tools/forms/frmDiags.h"

#include "interpreter/RunnerPorts.h"
#include "mainwindow/PauseKeys.h"
#include "platform/InterfaceLock.h"
#include "platform/PrinterInfo.h"
#include "settings/Helpers.h"
#include "settings/RunState.h"
#include "tools/forms/frmDiagResults.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>
#include <utility>

namespace {
const QString kHeading = QStringLiteral("Diagnostics Message Window");

// Each \r\n pair becomes one line break: "a\r\nb" becomes "a\nb".
QString shown(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}
} // namespace

// Members are built in declared order, so log_ exists before session_ receives it among its
// services.
frmDiags::frmDiags(DiagnosticsRun::Records records, const MessageTexts& messages,
                   DiagnosticsMachine& machine, Parts parts, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), s_(parts),
      run_(records.run), log_(parts.paths, *this),
      session_(records, messages,
               DiagnosticsRun::Services{machine, log_, parts.clock, parts.pump, parts.errors,
                                        parts.prompts}) {
    setObjectName(QStringLiteral("frmDiags"));
    setWindowTitle(QStringLiteral("Diagnostics"));
    build();
    // Runs after build, which creates every control that Load's values fill.
    fillBoxes(session_.Load());
    // setBusy rechecks both buttons after each test.
    cmdPrint->setEnabled(PrinterAvailable(s_.printers));
    cmdGetLastLogFile->setEnabled(QFile::exists(log_.path()));
    // The default results window is modal over this one; setResultsWindow can replace it.
    showResults_ = [this] {
        frmDiagResults results(session_, this);
        results.exec();
    };
    // The window sees every key first while a test runs, whichever control has the focus.
    qApp->installEventFilter(this);
}

frmDiags::~frmDiags() {
    qApp->removeEventFilter(this);
}

void frmDiags::build() {
    auto* top = new QVBoxLayout(this);

    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* f2 = new QVBoxLayout(Frame2);
    auto* Label4 = new QLabel(QStringLiteral("Please set Feed Rate to 100% before running "
                                             "Diagnostics.\nDo not adjust Feed Rate during these "
                                             "tests.\nPress any key to pause or abort the test "
                                             "while running."),
                              Frame2);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setAlignment(Qt::AlignCenter);
    QFont bold = Label4->font();
    bold.setBold(true);
    Label4->setFont(bold);
    f2->addWidget(Label4);
    top->addWidget(Frame2);

    Frame1 = new QGroupBox(QStringLiteral("Axes to Test"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFont(bold);
    // Only the frame's caption is bold; what it holds is not.
    QFont plain = font();
    plain.setBold(false);
    auto* f1 = new QGridLayout(Frame1);
    auto box = [plain](const char* name, QWidget* owner) {
        auto* e = new QLineEdit(owner);
        e->setObjectName(QLatin1String(name));
        e->setFont(plain);
        e->setMaximumWidth(90);
        return e;
    };
    auto label = [plain](const QString& text, QWidget* owner) {
        auto* l = new QLabel(text, owner);
        l->setFont(plain);
        return l;
    };
    chkXaxis = new QCheckBox(QStringLiteral("X-Axis"), Frame1);
    chkXaxis->setObjectName(QStringLiteral("chkXaxis"));
    chkZaxis = new QCheckBox(QStringLiteral("Z-Axis"), Frame1);
    chkZaxis->setObjectName(QStringLiteral("chkZaxis"));
    // Both start checked, matching the enabled boxes; fillBoxes later sets the stored state, and
    // toggled fires only on a change, so an unchecked axis disables its boxes through the
    // connections below.
    for (QCheckBox* c : {chkXaxis, chkZaxis}) {
        c->setFont(plain);
        c->setChecked(true);
    }
    Label3 = label(QStringLiteral("Unramped Distance "), Frame1);
    Label3->setObjectName(QStringLiteral("Label3"));
    auto* Label7 = label(QStringLiteral("Ramped Distance "), Frame1);
    Label7->setObjectName(QStringLiteral("Label7"));
    txtDiagXDis = box("txtDiagXDis", Frame1);
    txtDiagZDis = box("txtDiagZDis", Frame1);
    txtRampedXDist = box("txtRampedXDist", Frame1);
    txtRampedZDist = box("txtRampedZDist", Frame1);
    f1->addWidget(chkXaxis, 0, 1);
    f1->addWidget(chkZaxis, 0, 2);
    f1->addWidget(Label3, 1, 0);
    f1->addWidget(txtDiagXDis, 1, 1);
    f1->addWidget(txtDiagZDis, 1, 2);
    f1->addWidget(Label7, 2, 0);
    f1->addWidget(txtRampedXDist, 2, 1);
    f1->addWidget(txtRampedZDist, 2, 2);
    top->addWidget(Frame1);
    connect(chkXaxis, &QCheckBox::toggled, this, [this](bool on) {
        txtDiagXDis->setEnabled(on);
        txtRampedXDist->setEnabled(on);
    });
    connect(chkZaxis, &QCheckBox::toggled, this, [this](bool on) {
        txtDiagZDis->setEnabled(on);
        txtRampedZDist->setEnabled(on);
    });

    auto* params = new QGridLayout;
    auto* Label1 = label(QStringLiteral("Start Speed (steps/sec):"), this);
    auto* Label2 = label(QStringLiteral("Speed Change (steps/sec):"), this);
    auto* Label5 = label(QStringLiteral("Acceleration (steps/sec^2):"), this);
    Label6 = label(QStringLiteral("Tolerance (inches):"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label5->setObjectName(QStringLiteral("Label5"));
    Label6->setObjectName(QStringLiteral("Label6"));
    txtDiagStartSpd = box("txtDiagStartSpd", this);
    txtDiagChgSpd = box("txtDiagChgSpd", this);
    Txtdiagaccel = box("Txtdiagaccel", this);
    txtDiagToler = box("txtDiagToler", this);
    params->addWidget(Label1, 0, 0, Qt::AlignRight);
    params->addWidget(txtDiagStartSpd, 0, 1);
    params->addWidget(Label2, 1, 0, Qt::AlignRight);
    params->addWidget(txtDiagChgSpd, 1, 1);
    params->addWidget(Label5, 2, 0, Qt::AlignRight);
    params->addWidget(Txtdiagaccel, 2, 1);
    params->addWidget(Label6, 3, 0, Qt::AlignRight);
    params->addWidget(txtDiagToler, 3, 1);
    params->setColumnStretch(2, 1);
    top->addLayout(params);

    txtDiagMsgs = new QPlainTextEdit(this);
    txtDiagMsgs->setObjectName(QStringLiteral("txtDiagMsgs"));
    txtDiagMsgs->setReadOnly(true);
    txtDiagMsgs->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtDiagMsgs->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Fixed-pitch system font at 8.25 points, with tab stops every eight space widths.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(8.25);
    txtDiagMsgs->setFont(fixed);
    txtDiagMsgs->setTabStopDistance(QFontMetricsF(fixed).horizontalAdvance(QLatin1Char(' ')) * 8);
    txtDiagMsgs->setMinimumHeight(220);
    txtDiagMsgs->setPlainText(kHeading + QLatin1Char('\n'));
    top->addWidget(txtDiagMsgs, 1);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // With auto-default off on every button, Enter presses only Begin, the one set as default.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    cmdBegin = button("cmdBegin", QStringLiteral("&Begin"));
    cmdGetLastLogFile = button("cmdGetLastLogFile", QStringLiteral("Show &Last"));
    cmdPrint = button("cmdPrint", QStringLiteral("&Print"));
    cmdCancel = button("cmdCancel", QStringLiteral("&Exit"));
    cmdBegin->setDefault(true);
    top->addLayout(buttons);
    connect(cmdBegin, &QPushButton::clicked, this, [this] { cmdBegin_Click(); });
    connect(cmdGetLastLogFile, &QPushButton::clicked, this, [this] { cmdGetLastLogFile_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    resize(460, 600);
}

void frmDiags::fillBoxes(const DiagnosticsBoxes& b) {
    // Label3 and Label6 take their text from the session, replacing the captions set in build.
    chkXaxis->setChecked(b.xAxis);
    chkZaxis->setChecked(b.zAxis);
    txtDiagXDis->setText(b.xUnramped);
    txtDiagZDis->setText(b.zUnramped);
    txtRampedXDist->setText(b.xRamped);
    txtRampedZDist->setText(b.zRamped);
    txtDiagStartSpd->setText(b.startSpeed);
    txtDiagChgSpd->setText(b.speedChange);
    Txtdiagaccel->setText(b.acceleration);
    txtDiagToler->setText(b.tolerance);
    Label3->setText(b.distanceLabel);
    Label6->setText(b.toleranceLabel);
}

DiagnosticsBoxes frmDiags::readBoxes() const {
    DiagnosticsBoxes b;
    b.xAxis = chkXaxis->isChecked();
    b.zAxis = chkZaxis->isChecked();
    b.xUnramped = txtDiagXDis->text();
    b.zUnramped = txtDiagZDis->text();
    b.xRamped = txtRampedXDist->text();
    b.zRamped = txtRampedZDist->text();
    b.startSpeed = txtDiagStartSpd->text();
    b.speedChange = txtDiagChgSpd->text();
    b.acceleration = Txtdiagaccel->text();
    b.tolerance = txtDiagToler->text();
    return b;
}

QString frmDiags::messageText() const {
    return txtDiagMsgs->toPlainText();
}

void frmDiags::cmdBegin_Click() {
    // The boxes are read once; the session gets their text as it stood at the click.
    DiagnosticsBoxes b = readBoxes();
    session_.Begin(b, *this);
    // The close box pressed during the test: the window goes now that the test has wound up.
    if (std::exchange(closeAfterTest_, false))
        close();
}

// Replaces the whole window rather than appending, with the heading and each stored log line, and
// leaves the cursor at the end so the last lines are in view.
void frmDiags::cmdGetLastLogFile_Click() {
    QString text = kHeading;
    for (const QString& line : log_.lines())
        text += QLatin1Char('\n') + line;
    txtDiagMsgs->setPlainText(text);
    txtDiagMsgs->moveCursor(QTextCursor::End);
}

void frmDiags::cmdPrint_Click() {
    // A default-constructed QPrinter targets the default printer and no dialog is shown.
    QPrinter printer;
    txtDiagMsgs->document()->print(&printer);
}

void frmDiags::cmdCancel_Click() {
    reject();
}

// Exit and Esc: the speeds of the opening back and the controller reset. The close box comes
// here too, with the speeds alone set back.
void frmDiags::reject() {
    // Exit and Esc do nothing during a test; the close box never reaches here then, since
    // closeEvent returns first.
    if (busy_)
        return;
    // closeBox_ is set only while closeEvent runs the base close, which calls reject; Exit is then
    // skipped because CloseBox has already run.
    if (!closeBox_)
        session_.Exit();
    s_.lock.UnlockUserInterface();
    QDialog::reject();
}

// Moving to the end first puts the text after everything even if the operator clicked elsewhere;
// the leading newline starts it on its own line, so "a\r\nb" arrives as "\na\nb".
void frmDiags::appendMessage(const QString& text) {
    txtDiagMsgs->moveCursor(QTextCursor::End);
    txtDiagMsgs->insertPlainText(QLatin1Char('\n') + shown(text));
    txtDiagMsgs->moveCursor(QTextCursor::End);
    txtDiagMsgs->verticalScrollBar()->setValue(txtDiagMsgs->verticalScrollBar()->maximum());
}

void frmDiags::setBusy(bool busy) {
    busy_ = busy;
    // Focus goes to the read-only message window so typed keys cannot edit a box mid-test.
    if (busy)
        txtDiagMsgs->setFocus();
    for (QPushButton* b : {cmdBegin, cmdCancel, cmdPrint, cmdGetLastLogFile})
        b->setEnabled(!busy);
    // Rechecked rather than simply enabled, since a test may have written the log file.
    if (!busy) {
        cmdPrint->setEnabled(PrinterAvailable(s_.printers));
        cmdGetLastLogFile->setEnabled(QFile::exists(log_.path()));
    }
}

void frmDiags::resetMessages() {
    txtDiagMsgs->setPlainText(kHeading + QLatin1Char('\n'));
}

void frmDiags::showStartSpeed(const QString& text) {
    txtDiagStartSpd->setText(text);
}

void frmDiags::showResults() {
    showResults_();
}

void frmDiags::ShowSpeedCaption(const QString& caption) {
    Frame1->setTitle(caption);
    // repaint draws the new caption at once instead of waiting for the event loop, which matters
    // while a test keeps control.
    Frame1->repaint();
}

void frmDiags::pauseTest() {
    txtDiagMsgs->setFocus();
    OperationState pausing(run_);
    pausing.pauseSource(0);
    s_.pause.ShowKeyPause();
}

bool frmDiags::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees every object in the application, hence the window check; the text is
    // selected and the event still passes on.
    if (event->type() == QEvent::FocusIn) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && edit->window() == this)
            edit->selectAll();
        return QDialog::eventFilter(watched, event);
    }
    // Keys are taken only while the run state says a program runs; other keys and other windows
    // pass through.
    if (event->type() != QEvent::KeyPress || run_.ProgramRunning == 0)
        return QDialog::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // A pausing key is consumed, so it never reaches the focused control.
    if (!KeyPausesRun(key->key(), key->text()))
        return QDialog::eventFilter(watched, event);
    pauseTest();
    return true;
}

void frmDiags::closeEvent(QCloseEvent* event) {
    // No window may go while its test still moves the machine: its close box stops the test,
    // and the window goes once the test has wound up.
    if (busy_) {
        event->ignore();
        // Only the first press during a test asks the session to stop; later presses are ignored
        // until Begin returns and closes the window.
        if (!closeAfterTest_) {
            closeAfterTest_ = true;
            session_.Stop();
        }
        return;
    }
    // Cleared afterwards so a later Exit or Esc calls Exit again.
    closeBox_ = true;
    session_.CloseBox();
    QDialog::closeEvent(event);
    closeBox_ = false;
}
