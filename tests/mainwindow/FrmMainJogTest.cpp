#include "motion/forms/frmDRO.h"
#include "motion/forms/frmJogTool2.h"
#include "motion/forms/rx720Jog.h"
#include "OnModal.h"
#include "ServedBoard.h"
#include "wizards/forms/frmSetToolOffsets.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// With CORVANE_SCREENSHOTS naming a folder, the windows are saved there as they show.
void keepPicture(QWidget* window, const char* name) {
    const QByteArray folder = qgetenv("CORVANE_SCREENSHOTS");
    if (!folder.isEmpty())
        window->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') +
                            QLatin1String(name) + QStringLiteral(".png"));
}

// The window made the active one (a modal window on the offscreen platform is not always active
// yet when it shows), and the control in it that takes the keys.
QWidget* focused(QWidget* window) {
    QApplication::setActiveWindow(window);
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus : window;
}

// The shipped set-up in Machine mode with the simulator behind COM1: X+ is keypad 2, 8000 steps
// an inch on X.
struct JogWindowRig : ServedBoardWindow {
    JogWindowRig() {
        w.findChild<QRadioButton*>(QStringLiteral("optMachineMode"))->setChecked(true);
        state.Machine.MachineMode = 1;
        state.Machine.GraphicsMode = 0;
        onBoard([](BoardSimulator& sim) {
            sim.clearLog();
            return 0;
        });
    }
    QStringList commands() {
        return onBoard([](BoardSimulator& sim) { return sim.commandLog(); });
    }
};

TEST(frmMainJog, JogToolMovesTheBoardByMouseAndKey) {
    JogWindowRig r;
    const int32_t x0 = r.counters()[0];
    bool shown = false;
    int32_t afterMeasured = 0;
    onModal<rx720Jog>([&](rx720Jog* jog) {
        shown = true;
        keepPicture(jog, "rx720Jog");
        EXPECT_EQ(r.state.Run.SpecialOperation, 6);
        EXPECT_EQ(r.w.panelText(2), QStringLiteral("STATUS: Jog Mode"));
        // Distance 5 (0.1 inch as stored) by the X+ arrow.
        jog->optMM[5]->setChecked(true);
        QTest::mousePress(jog->Xplus, Qt::LeftButton);
        QTest::mouseRelease(jog->Xplus, Qt::LeftButton);
        afterMeasured = r.counters()[0];
        // Keypad 2 held, free form, until the axis has gone past the measured jog's end (a
        // loaded machine runs the board's thread late, so the hold goes by distance, and by the
        // board's time only where the board never gets there).
        jog->optFreeForm->setChecked(true);
        QTimer release;
        BoardTimeClock boardTime;
        const double heldFrom = boardTime.seconds();
        QObject::connect(&release, &QTimer::timeout, jog, [&] {
            if (r.counters()[0] > x0 + 1600 || boardTime.seconds() > heldFrom + 50) {
                release.stop();
                QTest::keyRelease(focused(jog), Qt::Key_2, Qt::KeypadModifier);
            }
        });
        release.start(20);
        QTest::keyPress(focused(jog), Qt::Key_2, Qt::KeypadModifier);
        jog->cmdExit->click();
    });
    r.action("mnuCtrlJog")->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(afterMeasured, x0 + 800);
    const int32_t x = r.counters()[0];
    EXPECT_GT(x, x0 + 1600);
    EXPECT_FALSE(r.onBoard([](BoardSimulator& sim) { return sim.moving(); }));
    const QStringList sent = r.commands();
    EXPECT_TRUE(sent.contains(QStringLiteral("M800,0,0,0")));
    EXPECT_TRUE(sent.contains(QStringLiteral("M8000000,0,0,0")));
    EXPECT_TRUE(sent.contains(QStringLiteral("Q")));
    EXPECT_EQ(r.state.Run.SpecialOperation, 0);
    EXPECT_EQ(r.w.panelText(2), QStringLiteral("STATUS: Idle"));
    // Where a free-form jog stops is not known beforehand, and the display rounds a tie in the
    // fifth place up: the label is within half a unit of its fourth place.
    const QString shownX = r.label("lblCounterX");
    EXPECT_EQ(shownX.indexOf(QLatin1Char('.')), shownX.size() - 5) << shownX.toStdString();
    EXPECT_NEAR(shownX.toDouble(), x / 8000.0, 0.00005 + 1e-9) << shownX.toStdString();
    EXPECT_FLOAT_EQ(r.state.Machine.ProgramX, x / 8000.0f);
}

// Another window taking the focus ends a held free-form jog as a let-go key would. The focus
// goes once the board has the jog under way; from then on the board's time stands, so that the
// board moves on only if the window lets the jog go on: it stops where the focus went.
TEST(frmMainJog, LostFocusEndsAFreeFormKeyJog) {
    JogWindowRig r;
    QWidget other;
    bool shown = false;
    const int32_t x0 = r.counters()[0];
    int32_t atFocusChange = -1;
    qsizetype sentBefore = -1;
    onModal<rx720Jog>([&](rx720Jog* jog) {
        shown = true;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, jog, [&] {
            if (atFocusChange >= 0 || r.counters()[0] < x0 + 800)
                return;
            r.holdTime(true);
            atFocusChange = r.counters()[0];
            sentBefore = r.commands().size();
            other.show();
            QApplication::setActiveWindow(&other);
        });
        watch.start(2);
        QTest::keyPress(focused(jog), Qt::Key_2, Qt::KeypadModifier);
        watch.stop();
        r.holdTime(false);
        EXPECT_FALSE(r.onBoard([](BoardSimulator& sim) { return sim.moving(); }));
        other.hide();
        jog->cmdExit->click();
    });
    r.action("mnuCtrlJog")->trigger();
    ASSERT_TRUE(shown);
    ASSERT_GE(atFocusChange, 0) << "the jog never got under way";
    EXPECT_EQ(r.counters()[0], atFocusChange);
    const QStringList after = r.commands().mid(sentBefore);
    EXPECT_TRUE(after.contains(QStringLiteral("Q"))) << squeezed(after).toStdString();
}

// A program's M66 waits in the jog window; the place the tool was left takes the position the
// tool had when M66 began.
TEST(frmMainJog, M66OpensTheJogWindow) {
    JogWindowRig r;
    bool shown = false;
    onModal<rx720Jog>([&](rx720Jog* jog) {
        shown = true;
        jog->optMM[5]->setChecked(true);
        QTest::mousePress(jog->Zminus, Qt::LeftButton);
        QTest::mouseRelease(jog->Zminus, Qt::LeftButton);
        jog->cmdExit->click();
    });
    const QString program = r.write(QStringLiteral("JOG.CNC"), "G00 X0.1\r\nM66\r\nM02\r\n");
    r.state.Program.ProgramPath = program;
    ASSERT_EQ(r.w.load2(0), 0);
    r.action("mnuRunAutoRun")->trigger();
    ASSERT_TRUE(shown);
    EXPECT_TRUE(r.commands().contains(QStringLiteral("M0,-640,0,0")));
    // The run starts from the start point (X 0.5, Z 0.25 in the shipped set-up).
    EXPECT_TRUE(r.commands().contains(QStringLiteral("L800,1600,0,0")));
    EXPECT_EQ(r.counters()[1], 1600);
}

// The same M66 whose reload of the position reaches the board spoilt: the board carries nothing
// out, so its counters stay where the jog left the tool. That is the position shown, the run
// stops before its next line, and the operator is told.
TEST(frmMainJog, M66ReloadTheBoardDidNotTakeStopsTheRun) {
    JogWindowRig r;
    bool shown = false;
    onModal<rx720Jog>([&](rx720Jog* jog) {
        shown = true;
        jog->optMM[5]->setChecked(true);
        QTest::mousePress(jog->Zminus, Qt::LeftButton);
        QTest::mouseRelease(jog->Zminus, Qt::LeftButton);
        r.onBoard([](BoardSimulator& sim) {
            sim.ignoreOnce(QStringLiteral("L"));
            return 0;
        });
        jog->cmdExit->click();
    });
    const QString program =
        r.write(QStringLiteral("JOG.CNC"), "G00 X0.1\r\nM66\r\nG00 X0.3\r\nM02\r\n");
    r.state.Program.ProgramPath = program;
    ASSERT_EQ(r.w.load2(0), 0);
    r.action("mnuRunAutoRun")->trigger();
    ASSERT_TRUE(shown);
    const QStringList log = r.commands();
    const qsizetype load = log.indexOf(QStringLiteral("L800,1600,0,0"));
    ASSERT_GE(load, 0) << squeezed(log).toStdString();
    EXPECT_TRUE(log.mid(load).filter(QRegularExpression(QStringLiteral("^M"))).isEmpty())
        << squeezed(log.mid(load)).toStdString();
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    const auto counters = r.counters();
    EXPECT_EQ(counters[0], 800);
    EXPECT_EQ(counters[1], 960);
    EXPECT_FLOAT_EQ(r.state.Machine.mxpos, 0.1f);
    EXPECT_FLOAT_EQ(r.state.Machine.mzpos, 0.15f);
    EXPECT_FLOAT_EQ(r.state.Machine.ProgramZ, 0.15f);
    QStringList boxes;
    for (const auto& b : r.prompts.boxes)
        boxes << b.text;
    EXPECT_EQ(boxes
                  .filter(QStringLiteral("The controller did not take the position after the "
                                         "jog"))
                  .size(),
              1)
        << boxes.join('|').toStdString();
    EXPECT_TRUE(boxes.filter(QStringLiteral("End of Program.")).isEmpty())
        << boxes.join('|').toStdString();
}

// One press, one action, wherever the focus has gone while the window handled the key: after
// the tool offset dialog or during a zeroing's pause the window may have no control with the
// focus, and a key its control did not take travels up to the window itself. A key that is not
// the window's still reaches the control (a digit in the feed box), once.
TEST(frmMainJog, AKeyActsOnceWhereverTheFocusGoesMeanwhile) {
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool inFeedBox; // typed into the feed box, else with Free Form's option focused
        int dialogs;    // tool offset dialogs
        int loads;      // counter loads of a zeroing
        int stops;
    } cases[] = {
        {"Ctrl+X", Qt::Key_X, Qt::ControlModifier, false, 1, 0, 0},
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, false, 1, 0, 0},
        {"X", Qt::Key_X, Qt::NoModifier, false, 0, 1, 0},
        {"Z", Qt::Key_Z, Qt::NoModifier, false, 0, 1, 0},
        {"Ctrl+X in the feed box", Qt::Key_X, Qt::ControlModifier, true, 1, 0, 0},
        {"X in the feed box", Qt::Key_X, Qt::NoModifier, true, 0, 1, 0},
        {"A", Qt::Key_A, Qt::NoModifier, false, 0, 0, 1},
        {"7 in the feed box", Qt::Key_7, Qt::NoModifier, true, 0, 0, 1},
    };
    JogWindowRig r;
    bool shown = false;
    onModal<rx720Jog>([&](rx720Jog* jog) {
        shown = true;
        // The focus off the control that has it, as when the window is not active again yet
        // after a dialog over it has closed.
        const auto focusGone = [] {
            if (QWidget* control = QApplication::focusWidget())
                control->clearFocus();
        };
        int dialogs = 0;
        QTimer offsets;
        QObject::connect(&offsets, &QTimer::timeout, jog, [&] {
            auto* dialog = qobject_cast<frmSetToolOffsets*>(QApplication::activeModalWidget());
            if (!dialog || dialog->property("answered").toBool())
                return;
            dialog->setProperty("answered", true);
            ++dialogs;
            dialog->reject();
            focusGone();
        });
        offsets.start(5);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            QApplication::setActiveWindow(jog);
            jog->txtM2P_feedrate->setText(QStringLiteral("10"));
            if (c.inFeedBox) {
                jog->txtM2P_feedrate->setFocus();
                jog->txtM2P_feedrate->end(false);
            } else {
                jog->optFreeForm->setFocus();
            }
            r.onBoard([](BoardSimulator& sim) {
                sim.clearLog();
                return 0;
            });
            dialogs = 0;
            // Runs inside the zeroing's pause, which lets events through.
            QTimer::singleShot(0, jog, focusGone);
            QTest::keyClick(focused(jog), c.key, c.modifiers);
            QCoreApplication::processEvents();
            EXPECT_EQ(dialogs, c.dialogs);
            const QStringList sent = r.commands();
            EXPECT_EQ(sent.filter(QRegularExpression(QStringLiteral("^L"))).size(), c.loads)
                << squeezed(sent).toStdString();
            EXPECT_EQ(sent.count(QStringLiteral("Q")), c.stops) << squeezed(sent).toStdString();
            EXPECT_EQ(jog->txtM2P_feedrate->text(), c.inFeedBox && c.key == Qt::Key_7
                                                        ? QStringLiteral("107")
                                                        : QStringLiteral("10"));
        }
        jog->cmdExit->click();
    });
    r.action("mnuCtrlJog")->trigger();
    ASSERT_TRUE(shown);
}

TEST(frmMainJog, KeyboardJogWindowOfThePlugInCards) {
    MainWindowRig r(false);
    r.loadShippedSetup();
    r.startWindow();
    r.state.Settings.CardType = QStringLiteral("strobel plus");
    r.state.Machine.ControllerOnline = 3;
    r.state.Machine.MachineMode = 1;
    r.state.Machine.mxpos = 0.25f;
    bool shown = false;
    onModal<frmJogTool2>([&](frmJogTool2* jog) {
        shown = true;
        keepPicture(jog, "frmJogTool2");
        EXPECT_EQ(jog->windowTitle(), QStringLiteral("Jog"));
        EXPECT_EQ(jog->lblX->text(), QStringLiteral("0.2500"));
        EXPECT_FALSE(jog->imgXP->pixmap().isNull());
        QTest::keyClick(focused(jog), Qt::Key_Return);
        if (jog->isVisible()) {
            ADD_FAILURE() << "Enter did not close the window";
            jog->reject();
        }
    });
    r.action("mnuCtrlJog")->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(r.w.panelText(2), QStringLiteral("STATUS: Idle"));
}

TEST(frmMainJog, EncoderReadoutWindow) {
    MainWindowRig r(false);
    r.loadShippedSetup();
    r.startWindow();
    // The RX720 has no encoder tracking board.
    r.action("mnuCtrlDRO")->trigger();
    ASSERT_FALSE(r.prompts.boxes.empty());
    EXPECT_EQ(r.prompts.boxes.back().text, QStringLiteral("Encoder Setup not valid!"));

    r.state.Settings.CardType = QStringLiteral("strobel plus");
    r.state.Settings.CanvellAddress = 0x300;
    r.encoderBoard.counts = {1200, -350};
    r.prompts.answers.push_back(AnswerNo);
    bool shown = false;
    onModal<frmDRO>([&](frmDRO* dro) {
        shown = true;
        EXPECT_EQ(dro->windowTitle(),
                  QStringLiteral("Encoder DRO - Encoder at address 768 (&H300) [Driver Rev. 2.3]"));
        dro->optSteps->click();
        EXPECT_EQ(dro->XReadout->text(), QStringLiteral(" 1200"));
        EXPECT_EQ(dro->ZReadout->text(), QStringLiteral("-350"));
        dro->optRealNumbers->click();
        keepPicture(dro, "frmDRO");
        dro->cmdClear->click();
        dro->cmdClose->click();
    });
    r.action("mnuCtrlDRO")->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(r.prompts.boxes.back().text,
              QStringLiteral("Physical location has changed. Use new positions?"));
    EXPECT_EQ(r.encoderBoard.counts, (std::array<int32_t, 2>{1200, -350}));
}

// The jog window of a run's M66 on a board that falls silent while it is open: the lost board
// stops the run, so M66 reloads nothing. The position is the one the board last reported, where
// the jog left the tool, not the one the tool had when M66 began.
TEST(frmMainJog, M66StoppedWhileTheWindowIsOpenLoadsNothing) {
    struct Rig : BoardClockHolder, ServedBoardWindow {
        Rig() : ServedBoardWindow(&boardClock) { connectInMachineMode(); }
    } r;
    bool shown = false;
    qsizetype silentFrom = -1;
    onModal<rx720Jog>([&](rx720Jog* jog) {
        shown = true;
        jog->optMM[5]->setChecked(true);
        QTest::mousePress(jog->Zminus, Qt::LeftButton);
        QTest::mouseRelease(jog->Zminus, Qt::LeftButton);
        silentFrom = r.onBoard([](BoardSimulator& sim) {
            sim.silenceFrom(1);
            return sim.commandLog().size();
        });
        jog->cmdExit->click();
    });
    const QString program = r.write(QStringLiteral("JOG.CNC"), "G00 X0.1\r\nM66\r\nM02\r\n");
    r.state.Program.ProgramPath = program;
    ASSERT_EQ(r.w.load2(0), 0);
    r.clearLog();
    r.action("mnuRunAutoRun")->trigger();
    ASSERT_TRUE(shown);
    ASSERT_GE(silentFrom, 0);
    const QStringList log = r.commandLog();
    EXPECT_TRUE(log.mid(0, silentFrom).contains(QStringLiteral("M0,-640,0,0")))
        << squeezed(log).toStdString();
    EXPECT_TRUE(log.filter(QRegularExpression(QStringLiteral("^L"))).isEmpty())
        << squeezed(log).toStdString();
    EXPECT_EQ(r.state.Link.RX720InUse, 0);
    EXPECT_EQ(r.state.Run.ProgramRunning, 0);
    // The board's counters: X 0.1 from the rapid, Z 0.25 less the jog's 0.1.
    const auto counters = r.counters();
    EXPECT_EQ(counters[0], 800);
    EXPECT_EQ(counters[1], 960);
    EXPECT_FLOAT_EQ(r.state.Machine.mxpos, 0.1f);
    EXPECT_FLOAT_EQ(r.state.Machine.mzpos, 0.15f);
    EXPECT_EQ(r.label("lblCounterZ"), QStringLiteral("0.1500"));
}

// A distance or a feed typed with a decimal comma would jog its whole part (or ten times the
// distance, the comma dropped): the arrow and the jog key name the box and send nothing to the
// board, and closing the window keeps the distance it had.
TEST(frmMainJog, ABoxThatIsNoNumberJogsNothing) {
    JogWindowRig r;
    const auto start = r.counters();
    const float storedSecond = r.state.Settings.MeasuredJogMove[1];
    const auto refusal = [](const char* field, const char* text) {
        return QLatin1String(field) +
               QStringLiteral(" is required and must be numeric: \"%1\" is not a number (the "
                              "decimal point is \".\").|RX720 Jog")
                   .arg(QLatin1String(text));
    };
    // What reaches the board besides the counter polls.
    const auto sentBesidesPolls = [&r] {
        QStringList out = r.commands();
        out.removeIf([](const QString& c) { return c.startsWith(QLatin1Char('E')); });
        return out;
    };
    QStringList shown;
    QStringList sent;
    QStringList typed;
    bool opened = false;
    onModal<rx720Jog>([&](rx720Jog* jog) {
        opened = true;
        const auto typeInto = [&](QLineEdit* box, const char* text) {
            QApplication::setActiveWindow(jog);
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, QLatin1String(text));
            typed << box->text();
        };
        // The X+ arrow, then keypad 2 (X+) pressed and let go.
        const auto jogBothWays = [&] {
            r.prompts.boxes.clear();
            r.onBoard([](BoardSimulator& sim) {
                sim.clearLog();
                return 0;
            });
            QTest::mousePress(jog->Xplus, Qt::LeftButton);
            QTest::mouseRelease(jog->Xplus, Qt::LeftButton);
            QTimer::singleShot(
                0, jog, [&] { QTest::keyRelease(focused(jog), Qt::Key_2, Qt::KeypadModifier); });
            QTest::keyPress(focused(jog), Qt::Key_2, Qt::KeypadModifier);
            QCoreApplication::processEvents();
            for (const auto& b : r.prompts.boxes)
                shown << b.text + QLatin1Char('|') + b.title;
            sent << sentBesidesPolls();
        };
        typeInto(jog->txtMeasuredMove[2], "1,5");
        EXPECT_TRUE(jog->optMM[2]->isChecked());
        jogBothWays();

        jog->optMM[5]->setChecked(true);
        jog->optM2P_Feed->setChecked(true);
        typeInto(jog->txtM2P_feedrate, "12,5");
        jogBothWays();
        jog->cmdExit->click();
    });
    r.action("mnuCtrlJog")->trigger();
    ASSERT_TRUE(opened);
    EXPECT_EQ(typed, (QStringList{QStringLiteral("1,5"), QStringLiteral("12,5")}));
    EXPECT_EQ(shown,
              (QStringList{refusal("Jog Distance 2", "1,5"), refusal("Jog Distance 2", "1,5"),
                           refusal("Feed Rate", "12,5"), refusal("Feed Rate", "12,5")}))
        << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(sent.isEmpty()) << squeezed(sent).toStdString();
    EXPECT_EQ(r.counters(), start);
    EXPECT_EQ(r.state.Settings.MeasuredJogMove[1], storedSecond);
}

} // namespace
