#include "tools/forms/frmDiags.h"
#include "DiagnosticsRig.h"
#include "interpreter/RunnerPorts.h"
#include "mainwindow/PauseKeys.h"
#include "MainWindowRig.h"
#include "OnModal.h"
#include "platform/FileWrite.h"
#include "platform/InterfaceLock.h"
#include "tools/forms/frmDiagResults.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {
class CountingPause final : public RunDialogs {
public:
    void ShowKeyPause() override {
        ++pauses;
        if (onPause)
            onPause();
    }
    StopChoice ShowStopWindow(const QString&, const QString&, bool) override { return {}; }
    void ShowJogWindow(bool) override {}
    void ShowKeyAbort() override {}
    int pauses = 0;
    std::function<void()> onPause;
};

class CountingUnlock final : public InterfaceLock {
public:
    void LockUserInterface() override {}
    void UnlockUserInterface() override { ++unlocks; }
    int unlocks = 0;
};

// The Diagnostics window over the sensor machine of the diagnostics rig.
struct DiagsWindowRig {
    DiagnosticsRig r;
    FakePrinterInfo printers;
    CountingPause pause;
    CountingUnlock lock;
    std::unique_ptr<frmDiags> w;

    void open() {
        w = std::make_unique<frmDiags>(
            DiagnosticsRun::Records{r.sys.Settings, r.sys.Machine, r.sys.Run, r.sys.Interpreter,
                                    r.sys.Link, r.sys.Diagnostics},
            r.sys.Messages, r.machine,
            frmDiags::Parts{r.clock, r.pump, r.errors, r.prompts, r.paths, printers, pause, lock});
        w->show();
    }
    template <typename T> T* child(const char* name) {
        return w->findChild<T*>(QLatin1String(name));
    }
    QString text(const char* box) { return child<QLineEdit>(box)->text(); }
};
} // namespace

// Opening in a millimetre set-up: the millimetre defaults and labels; Print only with a
// printer, Show Last only with a log.
TEST(FrmDiags, OpensWithTheSetUpsDefaults) {
    DiagsWindowRig m;
    m.r.sys.Settings.Units = QStringLiteral("m");
    m.open();
    EXPECT_EQ(m.text("txtDiagXDis"), QStringLiteral("6.35"));
    EXPECT_EQ(m.text("txtDiagZDis"), QStringLiteral("6.35"));
    EXPECT_EQ(m.text("txtRampedXDist"), QStringLiteral("127"));
    EXPECT_EQ(m.text("txtRampedZDist"), QStringLiteral("203.2"));
    EXPECT_EQ(m.text("txtDiagToler"), QStringLiteral("0.127"));
    EXPECT_EQ(m.text("txtDiagStartSpd"), QStringLiteral("700"));
    EXPECT_EQ(m.child<QLabel>("Label3")->text(), QStringLiteral("Distance (mm)"));
    EXPECT_EQ(m.child<QLabel>("Label6")->text(), QStringLiteral("Tolerance (mm):"));
    EXPECT_EQ(m.child<QGroupBox>("Frame1")->title(), QStringLiteral("Axes to Test"));
    EXPECT_FALSE(m.child<QPushButton>("cmdPrint")->isEnabled());
    EXPECT_FALSE(m.child<QPushButton>("cmdGetLastLogFile")->isEnabled());
    EXPECT_EQ(m.w->messageText(), QStringLiteral("Diagnostics Message Window\n"));

    DiagsWindowRig withLog;
    withLog.printers.name = QStringLiteral("Office");
    ASSERT_TRUE(replaceFileContents(withLog.r.log.path(), "old\r\n"));
    withLog.open();
    EXPECT_TRUE(withLog.child<QPushButton>("cmdPrint")->isEnabled());
    EXPECT_TRUE(withLog.child<QPushButton>("cmdGetLastLogFile")->isEnabled());
    // Clearing an axis disables its distance boxes.
    withLog.child<QCheckBox>("chkZaxis")->setChecked(false);
    EXPECT_FALSE(withLog.child<QLineEdit>("txtDiagZDis")->isEnabled());
    EXPECT_FALSE(withLog.child<QLineEdit>("txtRampedZDist")->isEnabled());
    EXPECT_TRUE(withLog.child<QLineEdit>("txtDiagXDis")->isEnabled());
}

// A start speed too low for the RX720 already reads 700 in its box while the operator is told
// so, not only once the test is over.
TEST(FrmDiags, TheRaisedStartSpeedShowsWithItsMessage) {
    DiagsWindowRig m;
    m.r.sys.Settings.XLimitDir = 0; // nothing moves
    m.open();
    m.child<QLineEdit>("txtDiagStartSpd")->setText(QStringLiteral("500"));
    QStringList behindTheMessage;
    m.r.prompts.onBox = [&](const ScriptedPrompts::Box& box) {
        if (box.text == QLatin1String(DiagnosticsSession::kStartSpeedMessage))
            behindTheMessage << m.text("txtDiagStartSpd");
    };
    m.child<QPushButton>("cmdBegin")->click();
    EXPECT_EQ(behindTheMessage, QStringList{QStringLiteral("700")});
    EXPECT_EQ(m.text("txtDiagStartSpd"), QStringLiteral("700"));
}

// A distance, speed or tolerance typed with a decimal comma would run the axes by its leading
// number, and one beyond single precision by an infinity or a 0: Begin names the box and the
// true reason, moves nothing and stores nothing.
TEST(FrmDiags, ABoxThatIsNoNumberAsAWholeIsNamedAndNothingRuns) {
    const struct {
        const char* box;
        const char* named;
    } cases[] = {{"txtDiagXDis", "X Unramped Distance"},
                 {"txtRampedZDist", "Z Ramped Distance"},
                 {"txtDiagStartSpd", "Start Speed"},
                 {"txtDiagToler", "Tolerance"}};
    const QString noNumber = QStringLiteral(" is required and must be numeric: \"0,5\" is not a "
                                            "number (the decimal point is \".\").");
    const QString tooLarge = QStringLiteral(" is too large to compute with: it must lie between "
                                            "-3.402823E+38 and 3.402823E+38.");
    const struct {
        QString typed;
        QString reason;
    } entries[] = {{QStringLiteral("0,5"), noNumber},
                   {QStringLiteral("1e39"), tooLarge},
                   {QStringLiteral("-1e39"), tooLarge},
                   {QString(400, QLatin1Char('9')), tooLarge}};
    for (const auto& k : cases)
        for (const auto& e : entries) {
            SCOPED_TRACE(k.box);
            SCOPED_TRACE(e.typed.left(12).toStdString());
            DiagsWindowRig m;
            m.open();
            const MachineSettings before = m.r.sys.Settings;
            QLineEdit* box = m.child<QLineEdit>(k.box);
            box->selectAll();
            QTest::keyClicks(box, e.typed);
            m.child<QPushButton>("cmdBegin")->click();
            ASSERT_EQ(m.r.prompts.boxes.size(), 1u);
            EXPECT_EQ(m.r.prompts.boxes[0].text, QLatin1String(k.named) + e.reason);
            EXPECT_EQ(m.r.machine.moves, 0);
            EXPECT_EQ(m.r.sys.Settings.XDistUnramped, before.XDistUnramped);
            EXPECT_EQ(m.r.sys.Settings.ZDistRamped, before.ZDistRamped);
            EXPECT_EQ(m.r.sys.Settings.Tolerance, before.Tolerance);
            EXPECT_EQ(m.r.sys.Settings.DiagStartSpeed, before.DiagStartSpeed);
            EXPECT_TRUE(m.child<QPushButton>("cmdBegin")->isEnabled());
        }
}

// Begin runs the test: every entry shows in the message window as it is written, a key pauses
// the test, the results window follows, and Show Last brings the text back.
TEST(FrmDiags, BeginShowsTheLogAndAKeyPausesTheTest) {
    DiagsWindowRig m;
    m.r.machine.topCeiling = 1600;
    m.open();
    m.child<QCheckBox>("chkZaxis")->setChecked(false);
    int resultsShown = 0;
    m.w->setResultsWindow([&] { ++resultsShown; });
    bool buttonsOff = false;
    m.r.machine.onMove = [&] {
        if (m.r.machine.moves != 3)
            return;
        buttonsOff = !m.child<QPushButton>("cmdBegin")->isEnabled() &&
                     !m.child<QPushButton>("cmdCancel")->isEnabled();
        // End takes no part; a letter and an arrow pause the test.
        QTest::keyClick(m.child<QPlainTextEdit>("txtDiagMsgs"), Qt::Key_End);
        QTest::keyClick(m.child<QLineEdit>("txtDiagToler"), Qt::Key_A);
        QTest::keyClick(m.child<QPlainTextEdit>("txtDiagMsgs"), Qt::Key_Left);
    };
    m.child<QPushButton>("cmdBegin")->click();
    EXPECT_TRUE(buttonsOff);
    EXPECT_EQ(m.pause.pauses, 2);
    EXPECT_EQ(m.text("txtDiagToler"), QStringLiteral("0.005")); // the key went to the pause
    EXPECT_EQ(resultsShown, 1);
    EXPECT_TRUE(m.child<QPushButton>("cmdBegin")->isEnabled());
    const QString shown = m.w->messageText();
    EXPECT_TRUE(
        shown.startsWith(QStringLiteral("Diagnostics Message Window\n\n Starting Diagnostics")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Unramped:\tX = 1,280"))) << shown.toStdString();
    // Show Last: the heading, then the log line by line, as the test showed it (less the
    // heading's own line end).
    m.child<QPushButton>("cmdGetLastLogFile")->click();
    QString again = shown;
    again.remove(QStringLiteral("Diagnostics Message Window").size(), 1);
    EXPECT_EQ(m.w->messageText(), again);

    // Without a test running, keys are the window's own: Esc is Exit.
    m.r.sys.Settings.MaximumSpeed = 1;
    QTest::keyClick(m.child<QLineEdit>("txtDiagToler"), Qt::Key_Escape);
    EXPECT_EQ(m.pause.pauses, 2);
    EXPECT_FALSE(m.w->isVisible());
    EXPECT_EQ(m.r.sys.Settings.MaximumSpeed, 4000); // the speed of the opening
    EXPECT_TRUE(m.r.machine.calls.contains(QStringLiteral("ResetAfterStop")));
    EXPECT_EQ(m.lock.unlocks, 1);
}

TEST(FrmDiags, KeysThatPauseATest) {
    const struct {
        int key;
        const char* text;
        bool pauses;
    } cases[] = {
        {Qt::Key_A, "a", true},       {Qt::Key_Return, "\r", true}, {Qt::Key_Escape, "\x1b", true},
        {Qt::Key_Space, " ", true},   {Qt::Key_Shift, "", true},    {Qt::Key_CapsLock, "", true},
        {Qt::Key_PageUp, "", true},   {Qt::Key_PageDown, "", true}, {Qt::Key_Home, "", true},
        {Qt::Key_Up, "", true},       {Qt::Key_Down, "", true},     {Qt::Key_Insert, "", true},
        {Qt::Key_Delete, "", true},   {Qt::Key_End, "", false},     {Qt::Key_F1, "", false},
        {Qt::Key_Control, "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyPausesRun(c.key, QLatin1String(c.text)), c.pauses) << c.key;
}

// The speed readout of move supervision goes to the frame's caption while the window shows.
TEST(FrmDiags, SpeedCaption) {
    DiagsWindowRig m;
    m.open();
    EXPECT_TRUE(m.w->diagnosticsVisible());
    m.w->ShowSpeedCaption(QStringLiteral("Speed:  4000     FRO: 100 %"));
    EXPECT_EQ(m.child<QGroupBox>("Frame1")->title(), QStringLiteral("Speed:  4000     FRO: 100 %"));
}

// Only X tested: Z shows "N/A", Yes is hidden and OK stands centred alone.
TEST(FrmDiagResults, OneAxisOffersOkAlone) {
    DiagnosticsRig r;
    r.sys.Settings.XWillTest = 1;
    r.sys.Diagnostics.DiagXUnrampedSpeed = 3920;
    r.sys.Diagnostics.DiagXRampedSpeed = 15616;
    r.sys.Diagnostics.AcceptedMaximumSpeed = 3500;
    frmDiagResults w(r.session);
    w.show();
    auto label = [&](const char* name) { return w.findChild<QLabel*>(QLatin1String(name)); };
    EXPECT_EQ(label("lblXUnramped")->text(), QStringLiteral("3,920"));
    EXPECT_EQ(label("lblXRamped")->text(), QStringLiteral("15,616"));
    EXPECT_EQ(label("lblXIPM")->text(), QStringLiteral("117.1"));
    EXPECT_EQ(label("lblZUnramped")->text(), QStringLiteral("N/A"));
    EXPECT_EQ(label("lblZIPM")->text(), QStringLiteral("N/A"));
    auto* yes = w.findChild<QPushButton*>(QStringLiteral("cmdYes"));
    auto* ok = w.findChild<QPushButton*>(QStringLiteral("cmdNo"));
    EXPECT_FALSE(yes->isVisible());
    EXPECT_EQ(ok->text(), QStringLiteral("&OK"));
    const QWidget* row = ok->parentWidget();
    EXPECT_NEAR(ok->geometry().center().x(), row->width() / 2, 2);
    ok->click();
    EXPECT_EQ(r.sys.Settings.MaximumSpeed, 3500);
    EXPECT_FALSE(w.isVisible());
}

namespace {
class RecordingDiagnosticsWindow final : public DiagnosticsWindowLauncher {
public:
    explicit RecordingDiagnosticsWindow(const RunState& run) : run_(run) {}
    void showDiagnostics() override { operations << run_.SpecialOperation; }
    DiagnosticsSpeedView& speedView() override { return none_; }
    QList<int32_t> operations;

private:
    const RunState& run_;
    NoDiagnosticsSpeedView none_;
};
} // namespace

// Control > Diagnostics opens the window at once in Machine mode, as special operation 5;
// outside it the operator is asked first, and a refusal opens nothing.
TEST(FrmMainDiagnostics, OpensInMachineModeOrAfterTheQuestion) {
    MainWindowRig rig;
    RecordingDiagnosticsWindow window(rig.state.Run);
    rig.w.setDiagnosticsWindow(window);
    rig.state.Machine.ControllerOnline = 4;
    rig.state.Machine.MachineMode = 1;
    rig.state.Link.RX720InUse = 1; // the board's link is open
    rig.action("mnuCtrlDiag")->trigger();
    EXPECT_EQ(window.operations, QList<int32_t>{5});
    EXPECT_EQ(rig.state.Run.SpecialOperation, 0);
    EXPECT_TRUE(rig.prompts.boxes.empty());

    rig.state.Machine.MachineMode = 0;
    rig.prompts.answer(AnswerCancel);
    rig.action("mnuCtrlDiag")->trigger();
    EXPECT_EQ(window.operations.size(), 1);
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text,
              QStringLiteral("This feature requires Machine Mode.  Turn on Machine Mode?"));
    EXPECT_EQ(rig.state.Run.SpecialOperation, 0);
}
