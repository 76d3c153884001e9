/*
 * Drives the tapering, threading and cutting speed wizard dialogs through their widgets, found by
 * object name. It checks the G-code and fields they fill, the messages they raise, and what they
 * paste or copy. ScriptedPrompts records each message box instead of showing it, so tests count
 * the boxes and read their text, title and icon, and EditorRig stands in for the main window's
 * editor. Most tests set fields directly and call the Compute handler, while some click buttons or
 * type keys to exercise the wiring. The last test checks that the launcher opens wizards modally
 * and passes other dialogs on.
 */
#include "platform/AppPaths.h"
#include "settings/MachineSettings.h"
#include "settings/PartSetup.h"
#include "settings/VbValue.h"
#include "TestDoubles.h"
#include "TestPaths.h"
#include "WindowShots.h"
#include "wizards/forms/frmCuttingSpeed.h"
#include "wizards/forms/frmTapering.h"
#include "wizards/forms/frmThreading.h"
#include "wizards/forms/MainEditor.h"
#include "wizards/forms/PreviewBox.h"
#include "wizards/forms/WizardDialogLaunchers.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Both wizards read the databases the build generates, so the thread and material names used below
// come from that data.
const QString kThreads = testpaths::in(testpaths::generatedDbDir, "/threads.db");
const QString kSpeedsFeeds = testpaths::in(testpaths::generatedDbDir, "/speedsfeeds.db");

// The main window's editor as the wizards see it, over a plain text box.
struct EditorRig {
    // box is declared before editor because members are built in declaration order and editor is
    // given box's address.
    QPlainTextEdit box;
    MainEditor editor{&box};
    int changes = 0;
    EditorRig() {
        // Counts every textChanged signal, so a test can compare the count from before and after a
        // paste.
        QObject::connect(&box, &QPlainTextEdit::textChanged, [this] { ++changes; });
    }
    QString text() const { return box.toPlainText(); }
};

template <typename T> T* child(QWidget& w, const char* name) {
    // findChild searches all descendants by object name, and a missing widget fails the test with
    // that name.
    T* c = w.findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

void setText(QWidget& w, const char* name, const QString& text) {
    child<QLineEdit>(w, name)->setText(text);
}

struct TaperingRig {
    // units, editor and prompts are declared before w so they exist when the form is built. Tests
    // change units after construction, and the change still takes effect at Compute.
    QString units = QStringLiteral("I");
    EditorRig editor;
    ScriptedPrompts prompts;
    frmTapering w{units, editor.editor, prompts};

    // An external taper from diameter 0.5 at Z0 to diameter 1 at Z-0.5, cut 0.1 per pass with 0.01
    // left for finishing, roughed at feed 5 and finished at 2.
    void enterTaper() {
        setText(w, "txtStartingZ", QStringLiteral("0"));
        setText(w, "txtEndingZ", QStringLiteral("-0.5"));
        setText(w, "txtSmallDiameter", QStringLiteral("0.5"));
        setText(w, "txtLargeDiameter", QStringLiteral("1"));
        setText(w, "txtDepthPerPass", QStringLiteral("0.1"));
        setText(w, "txtFinishingClearance", QStringLiteral("0.01"));
        setText(w, "txtFeedRateRough", QStringLiteral("5"));
        setText(w, "txtFeedRateFinish", QStringLiteral("2"));
    }
};

TEST(frmTapering, ComputesTheTaperProgramAndPastesItAtTheCaret) {
    TaperingRig rig;
    rig.enterTaper();
    // Calling the handler directly skips the button; when every entry passes, no box is recorded.
    rig.w.cmdCompute_Click();
    EXPECT_TRUE(rig.prompts.boxes.empty());
    const QString program = rig.w.programText();
    // Half the diameter change over the length is 0.25 over 0.5, an angle of 26.565 degrees, which
    // the angle box shows as 26.56.
    EXPECT_TRUE(program.startsWith(
        QStringLiteral("/ External 26.56 degree taper with Unidirectional Roughing.\r\n")));
    EXPECT_TRUE(program.endsWith(
        QStringLiteral("G1 X0.5 Z-0.5  F20\r\n\r\n/ Return Tool to Start\r\nM25\r\n")));
    EXPECT_EQ(child<QLineEdit>(rig.w, "txtAngle")->text(), QStringLiteral("26.56"));
    // The slant length is sqrt(0.25² + 0.5²) = 0.559, and Starting X is the small radius, 0.5 / 2
    // = 0.25.
    EXPECT_EQ(child<QLineEdit>(rig.w, "txtLengthOfTaper")->text(), QStringLiteral("0.559"));
    EXPECT_EQ(child<QLineEdit>(rig.w, "txtStartingX")->text(), QStringLiteral("0.25"));
    EXPECT_FALSE(rig.w.preview()->picture().lines().empty());

    rig.editor.box.setPlainText(QStringLiteral("G70\nM2"));
    QTextCursor c = rig.editor.box.textCursor();
    c.setPosition(4);                          // start of "M2"
    c.setPosition(6, QTextCursor::KeepAnchor); // "M2" selected: it stays after the program
    rig.editor.box.setTextCursor(c);
    const int before = rig.editor.changes;
    QTest::mouseClick(child<QPushButton>(rig.w, "cmdPaste"), Qt::LeftButton);
    // The program goes in where the selection starts, and the selected M2 follows it; the box
    // keeps the program's CRLF line ends as plain newlines.
    QString expected = QStringLiteral("G70\n") + program + QStringLiteral("M2");
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(rig.editor.text(), expected);
    EXPECT_GT(rig.editor.changes, before); // an edit the main window sees

    QTest::mouseClick(child<QPushButton>(rig.w, "cmdCopyGCode"), Qt::LeftButton);
    // Copy puts the program on the clipboard with its CRLF line ends intact.
    EXPECT_EQ(QApplication::clipboard()->text(), program);
    shoot(rig.w, "frmTapering");
}

TEST(frmTapering, EntryChecksCollectedInOneBox) {
    TaperingRig rig;
    // Several bad entries at once still produce a single box, with its lines in field order and
    // the check between fields last.
    setText(rig.w, "txtStartingZ", QString());
    setText(rig.w, "txtEndingZ", QString());
    setText(rig.w, "txtExtendZCut", QStringLiteral("x"));
    setText(rig.w, "txtFinishingClearance", QStringLiteral(".02"));
    rig.w.cmdCompute_Click();
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text,
              QStringLiteral("The Starting Z Coordinate is required and must be numeric.\r\n"
                             "The Ending Z Coordinate is required and must be numeric.\r\n"
                             "The Extend Rough Cuts (Z-Axis) is required and must be numeric.\r\n"
                             "Finishing Pass Clearance must be less than the Cutting Depth Per "
                             "Pass.\r\n"));
    EXPECT_EQ(rig.prompts.boxes[0].title, QStringLiteral("Taper & Arc Roughing"));
    // A refused entry leaves no program behind.
    EXPECT_TRUE(rig.w.programText().isEmpty());
}

// The roughing (external taper X 0.25 Z0 to X 0.5 Z-0.5): a number beyond single
// precision in any box is refused by the box's name, never used as 0, and a depth per pass too
// small to step across the profile is refused rather than looped on for ever.
TEST(frmTapering, NumbersItCannotComputeWithAreRefusedByName) {
    // Forty nines is about 1e40, past the single-precision limit of about 3.4e38, just as 1e39 is.
    const QString fortyNines(40, QLatin1Char('9'));
    const struct {
        const char* box;
        QString text;
        const char* named;
    } cases[] = {
        {"txtDepthPerPass", QStringLiteral("1e39"),
         "Cutting Depth Per Pass is too large to compute with"},
        {"txtDepthPerPass", fortyNines, "Cutting Depth Per Pass is too large to compute with"},
        {"txtDepthPerPass", QStringLiteral("1e-9"),
         "Cutting Depth Per Pass is too small for this profile"},
        {"txtDepthPerPass", QStringLiteral("0.000001"),
         "Cutting Depth Per Pass is too small for this profile"},
        {"txtDepthPerPass", QStringLiteral("1e-50"),
         "Cutting Depth Per Pass must be greater than 0."},
        {"txtLargeDiameter", QStringLiteral("1e39"),
         "The Large Diameter is too large to compute with"},
        {"txtSmallDiameter", QStringLiteral("-") + fortyNines,
         "The Small Diameter is too large to compute with"},
        {"txtStartingZ", QStringLiteral("-1e39"),
         "The Starting Z Coordinate is too large to compute with"},
        {"txtFinishingClearance", QStringLiteral("1e39"),
         "Finishing Pass Clearance is too large to compute with"},
        {"txtFeedRateRough", QStringLiteral("1e39"),
         "The Roughing Feed Rate is too large to compute with"},
        // In inches the word is ten times the feed: beyond single precision from 3.4e37 up.
        {"txtFeedRateRough", QStringLiteral("1e38"),
         "The Roughing Feed Rate is too large to compute with: in inches"},
        {"txtFeedRateFinish", QStringLiteral("-3.4e38"),
         "The Finishing Pass Feed Rate is too large to compute with: in inches"},
        // A span beyond what the levels can step: refused, not generated.
        {"txtLargeDiameter", QStringLiteral("3e38"),
         "Cutting Depth Per Pass is too small for this profile"},
    };
    // Each case gets a fresh rig, so exactly one box is recorded for it.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " = " + c.text.toStdString());
        TaperingRig rig;
        rig.enterTaper();
        // A clearance of 0 keeps the check of clearance against depth quiet, so very small depths
        // reach the check under test.
        setText(rig.w, "txtFinishingClearance", QStringLiteral("0"));
        // 1e-50 underflows to 0 in single precision, which is why it is refused as not greater
        // than 0 and not as too small.
        setText(rig.w, c.box, c.text);
        // Clicking the button also checks that it is wired to the same computation.
        QTest::mouseClick(child<QPushButton>(rig.w, "cmdCompute"), Qt::LeftButton);
        ASSERT_EQ(rig.prompts.boxes.size(), 1u);
        EXPECT_TRUE(rig.prompts.boxes[0].text.startsWith(QLatin1String(c.named)))
            << rig.prompts.boxes[0].text.toStdString();
        EXPECT_EQ(rig.prompts.boxes[0].icon, MsgIcon::Exclamation);
        EXPECT_TRUE(rig.w.programText().isEmpty());
    }
}

// The largest feeds a word can carry are written in full, never through a whole number that
// overflows into a negative feed.
TEST(frmTapering, TheLargestFeedsAreWrittenInFull) {
    const struct {
        const char* units;
        const char* feed;
        double word;
    } cases[] = {{"I", "3.4e37", 3.4e38}, {"M", "3.4e38", 3.4e38}, {"I", "1e18", 1e19}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.units) + " " + c.feed);
        TaperingRig rig;
        // units is read when Compute runs, so setting it after construction selects this case's
        // units.
        rig.units = QLatin1String(c.units);
        rig.enterTaper();
        setText(rig.w, "txtFeedRateFinish", QLatin1String(c.feed));
        QTest::mouseClick(child<QPushButton>(rig.w, "cmdCompute"), Qt::LeftButton);
        EXPECT_TRUE(rig.prompts.boxes.empty());
        const QString program = rig.w.programText();
        const QString last = QStringLiteral("G1 X0.5 Z-0.5  F");
        const qsizetype at = program.indexOf(last);
        ASSERT_GE(at, 0) << program.toStdString();
        const QString word = program.mid(at + last.size()).section(QLatin1Char('\r'), 0, 0);
        // The word must be plain digits, with no minus sign and no exponent, and must match the
        // expected value to within a millionth.
        EXPECT_FALSE(word.contains(QLatin1Char('-')) || word.contains(QLatin1Char('E'), Qt::CaseInsensitive))
            << word.toStdString();
        EXPECT_NEAR(vbVal(word) / c.word, 1.0, 1e-6) << word.toStdString();
    }
}

TEST(frmTapering, XValuesFillTheDiametersBySize) {
    TaperingRig rig;
    rig.enterTaper();
    child<QRadioButton>(rig.w, "optXValues")->setChecked(true);
    // With X values chosen the diameter boxes are hidden, and the entries go into Starting X and
    // Ending X instead.
    EXPECT_FALSE(child<QLineEdit>(rig.w, "txtSmallDiameter")->isVisibleTo(&rig.w));
    setText(rig.w, "txtStartingX", QStringLiteral("0.5"));
    setText(rig.w, "txtEndingX", QStringLiteral("0.25"));
    rig.w.cmdCompute_Click();
    // X 0.5 and 0.25 double into diameters 1 and 0.5, placed by size even though the larger one
    // was entered first. The profile narrows from start to end, so the angle is negative.
    EXPECT_EQ(child<QLineEdit>(rig.w, "txtLargeDiameter")->text(), QStringLiteral("1"));
    EXPECT_EQ(child<QLineEdit>(rig.w, "txtSmallDiameter")->text(), QStringLiteral("0.5"));
    EXPECT_EQ(child<QLineEdit>(rig.w, "txtAngle")->text(), QStringLiteral("-26.56"));
}

TEST(frmTapering, AWrongSideExtensionUnticksTheBoxAndACylinderIsNamed) {
    TaperingRig rig;
    rig.enterTaper();
    QCheckBox* extend = child<QCheckBox>(rig.w, "chkExtendRoughCuts");
    extend->setChecked(true);
    EXPECT_TRUE(child<QLineEdit>(rig.w, "txtExtendZCut")->isEnabled());
    // An extension of -0.1 lies on the wrong side: Compute unticks the box and disables the field,
    // yet still writes a program.
    setText(rig.w, "txtExtendZCut", QStringLiteral("-0.1"));
    rig.w.cmdCompute_Click();
    EXPECT_FALSE(extend->isChecked());
    EXPECT_FALSE(child<QLineEdit>(rig.w, "txtExtendZCut")->isEnabled());
    EXPECT_FALSE(rig.w.programText().isEmpty());

    // Equal diameters of 0.5 make a cylinder, which is refused by that name and leaves no program.
    setText(rig.w, "txtLargeDiameter", QStringLiteral("0.5"));
    rig.w.cmdCompute_Click();
    EXPECT_TRUE(rig.w.programText().isEmpty());
    EXPECT_TRUE(rig.prompts.boxes.back().text.contains(QStringLiteral("cylinder")));
}

TEST(frmTapering, ArcModeCaptionsAndProgram) {
    TaperingRig rig;
    // Arc mode renames the external option and enables the radius field.
    child<QRadioButton>(rig.w, "OptArc")->setChecked(true);
    EXPECT_EQ(child<QRadioButton>(rig.w, "optExternal")->text(), QStringLiteral("Outside Arc"));
    EXPECT_TRUE(child<QLineEdit>(rig.w, "txtArcRadius")->isEnabled());
    child<QRadioButton>(rig.w, "optConvex")->setChecked(true);
    setText(rig.w, "txtEndingZ", QStringLiteral("-0.5"));
    setText(rig.w, "txtLargeDiameter", QStringLiteral("1"));
    setText(rig.w, "txtArcRadius", QStringLiteral("0.5"));
    setText(rig.w, "txtDepthPerPass", QStringLiteral("0.1"));
    setText(rig.w, "txtFinishingClearance", QStringLiteral("0.01"));
    rig.w.cmdCompute_Click();
    // A convex arc ending at diameter 1 and Z-0.5 with radius 0.5 is written as a single G3 line,
    // and the preview holds one arc.
    EXPECT_TRUE(rig.w.programText().contains(QStringLiteral("G3 X0.5 Z-0.5 R0.5\r\n")));
    EXPECT_EQ(child<QLineEdit>(rig.w, "txtAngle")->text(), QStringLiteral("90"));
    ASSERT_EQ(rig.w.preview()->picture().arcs().size(), 1u);
}

TEST(frmTapering, MillimetreUnitsWriteMillimetreFeeds) {
    TaperingRig rig;
    rig.units = QStringLiteral("M");
    rig.enterTaper();
    setText(rig.w, "txtFeedRateRough", QStringLiteral("120"));
    rig.w.cmdCompute_Click();
    // In millimetres the feed is written as entered, 120, with no factor of ten.
    EXPECT_TRUE(rig.w.programText().contains(QStringLiteral("  F120\r\n")));
}

struct ThreadingRig {
    MachineSettings settings;
    // The form updates this counter when the pass count is typed, as PassesTypedSwitchThePlan
    // reads it.
    int16_t passesEntered = 0;
    EditorRig editor;
    ScriptedPrompts prompts;
    std::unique_ptr<frmThreading> w;
    explicit ThreadingRig(const QString& u = QStringLiteral("I"), float deepestCut = 0) {
        settings.Units = u;
        settings.MaxDepthPerPass = deepestCut;
        // The form is built in the body after Units and MaxDepthPerPass are set, so it sees them
        // from the start; this is why it is held in a unique_ptr.
        w = std::make_unique<frmThreading>(settings, kThreads, passesEntered, editor.editor,
                                           prompts);
    }
    QComboBox* list() { return child<QComboBox>(*w, "cmbThreads"); }
};

TEST(frmThreading, AHalfInchUncFromTheListGivesItsThread) {
    ThreadingRig rig;
    QComboBox* list = rig.list();
    // Custom heads the list, ahead of every thread from the database.
    EXPECT_EQ(list->itemText(0), QStringLiteral("Custom"));
    const int index = list->findText(QStringLiteral("1/2-13 UNC"));
    ASSERT_GT(index, 0);
    list->setCurrentIndex(index);
    EXPECT_EQ(child<QLineEdit>(*rig.w, "txtDiameter")->text(), QStringLiteral("0.5"));
    EXPECT_EQ(child<QLineEdit>(*rig.w, "txtLeadOfThread")->text(), QStringLiteral("0.076923"));
    // Threads per inch follows from the lead: 1 / 0.076923 = 13.
    EXPECT_EQ(child<QLineEdit>(*rig.w, "txtThreadsPerInch")->text(), QStringLiteral("13"));
    setText(*rig.w, "txtLengthOfThread", QStringLiteral("-0.75"));
    rig.w->cmdCompute_Click();
    EXPECT_TRUE(rig.prompts.boxes.empty());
    EXPECT_EQ(child<QLabel>(*rig.w, "lblDepthOfThread")->text(), QStringLiteral("0.0458"));
    // The minor diameter is the diameter less twice the depth: 0.5 - 2 x 0.0458 = 0.4084.
    EXPECT_EQ(child<QLabel>(*rig.w, "lblMinorDiameter")->text(), QStringLiteral("0.4084"));
    EXPECT_EQ(child<QLineEdit>(*rig.w, "txtNumberOfPasses")->text(), QStringLiteral("16"));
    // In the G33 line, X carries the depth as a negative step, Z the length and K the lead.
    EXPECT_EQ(rig.w->programText(),
              QStringLiteral("#THREADINGSUB\r\nG91  /Use Relative Offsets\r\n\r\n/ External 13 TPI "
                             "Threading Command\r\nG33 X-0.0458 Z-0.75 I0.003 K0.076923 A0\r\n\r\n"
                             "M17  /Return"));
    rig.editor.box.setPlainText(QStringLiteral("G70\nM2"));
    QTest::mouseClick(child<QPushButton>(*rig.w, "cmdPaste"), Qt::LeftButton);
    // Here the subroutine goes after the text already in the editor, on its own line.
    EXPECT_TRUE(rig.editor.text().startsWith(QStringLiteral("G70\nM2\n#THREADINGSUB\n")));
    EXPECT_FALSE(rig.w->preview()->picture().lines().empty());
    shoot(*rig.w, "frmThreading");
}

TEST(frmThreading, NptSetsLengthAndTaperAndTypingGoesBackToCustom) {
    ThreadingRig rig;
    QComboBox* list = rig.list();
    list->setCurrentIndex(list->findText(QStringLiteral("NPT 1/2-14")));
    // NPT takes the length from the thread's effective length, 0.5337, and also fills a taper
    // angle.
    EXPECT_EQ(child<QLineEdit>(*rig.w, "txtLengthOfThread")->text(), QStringLiteral("0.5337"));
    EXPECT_EQ(child<QLineEdit>(*rig.w, "txtTaperAngle")->text(), QStringLiteral("1.78"));
    // A typed change to a thread field means the entries no longer match a listed thread, so the
    // list goes back to Custom.
    QTest::keyClick(child<QLineEdit>(*rig.w, "txtDiameter"), Qt::Key_5);
    EXPECT_EQ(list->currentText(), QStringLiteral("Custom"));
}

TEST(frmThreading, EnterInTheListPicksTheThreadTypedWithoutAddingIt) {
    ThreadingRig rig;
    QComboBox* list = rig.list();
    const int entries = list->count();
    list->lineEdit()->setText(QStringLiteral("1/4-20 UNC"));
    // Return in the editable list selects the thread whose name was typed.
    QTest::keyClick(list->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(child<QLineEdit>(*rig.w, "txtDiameter")->text(), QStringLiteral("0.25"));
    list->lineEdit()->setText(QStringLiteral("no such thread"));
    QTest::keyClick(list->lineEdit(), Qt::Key_Return);
    // An editable QComboBox adds typed text as a new item on Return by default; the unchanged
    // count shows that an unknown name is not added.
    EXPECT_EQ(list->count(), entries);
}

TEST(frmThreading, MillimetreMachinesMayStillChooseInchThreads) {
    ThreadingRig rig(QStringLiteral("M"));
    // A millimetre machine opens on metric threads but can switch to the inch list, and the label
    // follows the choice.
    EXPECT_TRUE(child<QRadioButton>(*rig.w, "optMillimeters")->isChecked());
    EXPECT_GE(rig.list()->findText(QStringLiteral("M12 x 1.75")), 0);
    child<QRadioButton>(*rig.w, "optInches")->setChecked(true);
    EXPECT_TRUE(child<QRadioButton>(*rig.w, "optInches")->isChecked());
    EXPECT_GE(rig.list()->findText(QStringLiteral("1/2-13 UNC")), 0);
    EXPECT_EQ(child<QLabel>(*rig.w, "Label1_5")->text(), QStringLiteral("Threads Per Inch"));
}

TEST(frmThreading, EnterInThreadsPerInchConvertsBeforeTheChecks) {
    ThreadingRig rig;
    // The window is shown and made active so that focus really sits in the threads-per-inch box
    // when Compute runs.
    rig.w->show();
    setText(*rig.w, "txtDiameter", QStringLiteral("0.375"));
    setText(*rig.w, "txtLengthOfThread", QStringLiteral("0.5"));
    QLineEdit* tpi = child<QLineEdit>(*rig.w, "txtThreadsPerInch");
    tpi->setFocus();
    QApplication::setActiveWindow(rig.w.get());
    tpi->setText(QStringLiteral("20"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tpi->hasFocus(); }, 1000));
    rig.w->cmdCompute_Click();
    // Compute turns the 20 still in the focused box into a lead of 1 / 20 = 0.05 before it checks,
    // so no message about the lead appears.
    EXPECT_EQ(child<QLineEdit>(*rig.w, "txtLeadOfThread")->text(), QStringLiteral("0.05"));
    EXPECT_TRUE(rig.prompts.boxes.empty());
    EXPECT_TRUE(rig.w->programText().contains(QStringLiteral(" K0.05 A0")));
}

// Tab and Shift+Tab in a wizard's program box move on and back, as everywhere else in the
// dialog, and type nothing into the program.
TEST(WizardProgramBox, TabMovesOnAndTypesNothing) {
    TaperingRig taper;
    ThreadingRig thread;
    taper.enterTaper();
    taper.w.cmdCompute_Click();
    for (QWidget* w : {static_cast<QWidget*>(&taper.w), static_cast<QWidget*>(thread.w.get())}) {
        SCOPED_TRACE(w->metaObject()->className());
        // Focus and key handling need a visible, active window, so each dialog is shown in turn
        // and hidden afterwards.
        w->show();
        QApplication::setActiveWindow(w);
        auto* box = child<QPlainTextEdit>(*w, "txtGCode");
        const QString before = box->toPlainText();
        for (const auto key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            box->setFocus();
            ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }, 1000));
            // Backtab is sent with Shift held, as a real Shift+Tab press would send it.
            QTest::keyClick(box, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            EXPECT_FALSE(box->hasFocus()) << (key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
            EXPECT_EQ(box->toPlainText().toStdString(), before.toStdString());
        }
        w->hide();
    }
}

TEST(frmThreading, WarningsInformAndErrorsStop) {
    ThreadingRig rig;
    setText(*rig.w, "txtDiameter", QStringLiteral("1"));
    setText(*rig.w, "txtLengthOfThread", QStringLiteral("1"));
    setText(*rig.w, "txtLeadOfThread", QStringLiteral("0.3"));
    setText(*rig.w, "txtThreadsPerInch", QStringLiteral("3.3333"));
    // A lead of 0.3 and 3.3333 threads per inch are out of the usual range but still computable:
    // one Information box appears, and the program is still written.
    rig.w->cmdCompute_Click();
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].icon, MsgIcon::Information);
    EXPECT_EQ(
        rig.prompts.boxes[0].text,
        QStringLiteral("The Lead of Thread should be between 0 and 0.2 inches.\r\nThreads Per "
                       "Inch should be 5 or greater.\r\n"));
    EXPECT_FALSE(rig.w->programText().isEmpty());

    // A zero length is an error: an Exclamation box is recorded after the first one, and
    // computation stops.
    setText(*rig.w, "txtLengthOfThread", QStringLiteral("0"));
    rig.w->cmdCompute_Click();
    ASSERT_EQ(rig.prompts.boxes.size(), 2u);
    EXPECT_EQ(rig.prompts.boxes[1].text, QStringLiteral("The Length of thread must not be 0.\r\n"));
    EXPECT_EQ(rig.prompts.boxes[1].icon, MsgIcon::Exclamation);
}

TEST(frmThreading, PassesTypedSwitchThePlan) {
    ThreadingRig rig;
    setText(*rig.w, "txtDiameter", QStringLiteral("0.75"));
    setText(*rig.w, "txtLengthOfThread", QStringLiteral("1"));
    setText(*rig.w, "txtLeadOfThread", QStringLiteral("0.1"));
    setText(*rig.w, "txtThreadsPerInch", QStringLiteral("10"));
    QLineEdit* passes = child<QLineEdit>(*rig.w, "txtNumberOfPasses");
    passes->clear();
    // keyClicks types as an operator would, and that typing is what the form counts as an entered
    // pass count.
    QTest::keyClicks(passes, QStringLiteral("5"));
    EXPECT_EQ(rig.passesEntered, 1);
    rig.w->cmdCompute_Click();
    // Five passes split the depth of 0.0595: 0.0595 / 5 = 0.0119.
    EXPECT_EQ(child<QLineEdit>(*rig.w, "txtDepthPerPass")->text(), QStringLiteral("0.0119"));
    EXPECT_TRUE(rig.w->programText().contains(QStringLiteral("G33 X-0.0595 Z1 Q5 K0.1 A0")));
    // The 29 degree infeed disables the taper angle and enables the dive angle, and the program
    // then repeats a single-pass subroutine five times.
    child<QCheckBox>(*rig.w, "chkInc29Degree")->setChecked(true);
    EXPECT_FALSE(child<QLineEdit>(*rig.w, "txtTaperAngle")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(*rig.w, "txtDiveAngle")->isEnabled());
    rig.w->cmdCompute_Click();
    EXPECT_TRUE(rig.w->programText().contains(QStringLiteral("G25 #SingleThreadPass L5\r\n")));
}

// A 0.232 inch thread of 5 per inch is deeper than its radius: the operator is told why and gets
// no program, not even the one an earlier Compute left in the box. The plunge-angle form asked
// for in 19 passes writes the depth per pass that the 19 passes reach the depth with.
TEST(frmThreading, AThreadAcrossTheCentreLineIsRefused) {
    ThreadingRig rig;
    setText(*rig.w, "txtDiameter", QStringLiteral("0.75"));
    setText(*rig.w, "txtLengthOfThread", QStringLiteral("-1"));
    setText(*rig.w, "txtLeadOfThread", QStringLiteral("0.1"));
    setText(*rig.w, "txtThreadsPerInch", QStringLiteral("10"));
    child<QCheckBox>(*rig.w, "chkInc29Degree")->setChecked(true);
    QLineEdit* passes = child<QLineEdit>(*rig.w, "txtNumberOfPasses");
    passes->clear();
    QTest::keyClicks(passes, QStringLiteral("19"));
    rig.w->cmdCompute_Click();
    EXPECT_TRUE(rig.prompts.boxes.empty());
    // 19 passes over the 0.0595 depth come to 0.00313158 a pass, shown rounded as 0.0031 and
    // written in full in the G28 line.
    EXPECT_EQ(child<QLineEdit>(*rig.w, "txtDepthPerPass")->text(), QStringLiteral("0.0031"));
    EXPECT_TRUE(rig.w->programText().contains(
        QStringLiteral("G28 (KV_Depth_Per_Pass) = -0.00313158  / I Parameter\r\n")));

    setText(*rig.w, "txtDiameter", QStringLiteral("0.232"));
    setText(*rig.w, "txtLeadOfThread", QStringLiteral("0.2"));
    setText(*rig.w, "txtThreadsPerInch", QStringLiteral("5"));
    // A lead of 0.2 is twice the 0.1 that gave a depth of 0.0595, so the thread is about 0.119
    // deep. Twice that is more than the 0.232 diameter, leaving a minor diameter of -0.0062.
    rig.w->cmdCompute_Click();
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(rig.prompts.boxes[0].text,
              QStringLiteral("The Minor Diameter of thread must be greater than 0 (it would be "
                             "-0.0062): the thread is too deep for its diameter.\r\n"));
    EXPECT_EQ(child<QLabel>(*rig.w, "lblMinorDiameter")->text(), QStringLiteral("-0.0062"));
    EXPECT_TRUE(rig.w->programText().isEmpty());
    shoot(*rig.w, "frmThreadingRefused");
}

// A number beyond single precision is refused by its field's name, never cut as 0: a length of
// 1e39 gave a thread of Z0 and a lead of 1e39 one of K0. A depth per pass that would take more
// passes than the count holds is refused, never cut as one shallow pass.
TEST(frmThreading, NumbersItCannotComputeWithAreRefusedByName) {
    const struct {
        const char* box;
        const char* text;
        bool plunge;
        const char* named;
    } cases[] = {
        {"txtLengthOfThread", "1e39", false, "The Length of thread is too large to compute with"},
        {"txtLeadOfThread", "1e39", false, "The Lead of Thread is too large to compute with"},
        {"txtDiameter", "-1e39", false, "The Diameter of thread is too large to compute with"},
        {"txtThreadsPerInch", "1e39", false, "Threads Per Inch is too large to compute with"},
        {"txtDepthPerPass", "1e39", false, "Cut Depth Per Pass is too large to compute with"},
        {"txtLengthOfThread", "1e-50", false, "The Length of thread must not be 0."},
        {"txtDepthPerPass", "0.0000009", true,
         "Cut Depth Per Pass is too small for this thread: it would take more than 32767 passes "
         "to cut its depth of 0.0298."},
        {"txtDepthPerPass", "0.0000009", false, "Cut Depth Per Pass is too small for this thread"},
        {"txtNumberOfPasses", "100000", false, "Number of Passes must not be more than 32767."},
    };
    // With the plunge form, a depth of 0.0298 cut at 0.0000009 a pass would take about 33,000
    // passes, past the 32767 limit. A length of 1e-50 becomes 0 in single precision, so it is
    // refused as a zero length.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " = " + c.text);
        ThreadingRig rig;
        // The baseline passes on its own: diameter 0.5, lead 0.05 at 20 per inch, which gives a
        // depth of 0.0298.
        setText(*rig.w, "txtDiameter", QStringLiteral("0.5"));
        setText(*rig.w, "txtLengthOfThread", QStringLiteral("-1"));
        setText(*rig.w, "txtLeadOfThread", QStringLiteral("0.05"));
        setText(*rig.w, "txtThreadsPerInch", QStringLiteral("20"));
        child<QCheckBox>(*rig.w, "chkInc29Degree")->setChecked(c.plunge);
        QLineEdit* box = child<QLineEdit>(*rig.w, c.box);
        box->clear();
        // Each value is typed into the cleared box as an operator would type it.
        QTest::keyClicks(box, QLatin1String(c.text));
        QTest::mouseClick(child<QPushButton>(*rig.w, "cmdCompute"), Qt::LeftButton);
        ASSERT_EQ(rig.prompts.boxes.size(), 1u);
        EXPECT_TRUE(rig.prompts.boxes[0].text.startsWith(QLatin1String(c.named)))
            << rig.prompts.boxes[0].text.toStdString();
        EXPECT_EQ(rig.prompts.boxes[0].icon, MsgIcon::Exclamation);
        EXPECT_TRUE(rig.w->programText().isEmpty());
    }
}

// On a machine that cuts 0.03 inch at most, a 10 TPI thread asked for in one pass: the boxes
// show the passes the program takes.
TEST(frmThreading, PassesWithinTheMachinesDeepestCut) {
    ThreadingRig rig(QStringLiteral("I"), 0.03f);
    setText(*rig.w, "txtDiameter", QStringLiteral("0.75"));
    setText(*rig.w, "txtLengthOfThread", QStringLiteral("1"));
    setText(*rig.w, "txtLeadOfThread", QStringLiteral("0.1"));
    setText(*rig.w, "txtThreadsPerInch", QStringLiteral("10"));
    child<QCheckBox>(*rig.w, "chkThreadChasing")->setChecked(true);
    QLineEdit* passes = child<QLineEdit>(*rig.w, "txtNumberOfPasses");
    passes->clear();
    QTest::keyClicks(passes, QStringLiteral("1"));
    rig.w->cmdCompute_Click();
    EXPECT_TRUE(rig.prompts.boxes.empty());
    // One pass of 0.0595 exceeds the 0.03 limit, so Compute raises the count to 2 and shows 0.0595
    // / 2 = 0.0298 a pass.
    EXPECT_EQ(passes->text(), QStringLiteral("2"));
    EXPECT_EQ(child<QLineEdit>(*rig.w, "txtDepthPerPass")->text(), QStringLiteral("0.0298"));
    EXPECT_TRUE(rig.w->programText().contains(QStringLiteral("G33 X-0.0595 Z1 Q2 K0.1 A0\r\n")));
    EXPECT_FALSE(rig.w->programText().contains(QStringLiteral(" Q1 ")));
}

struct CuttingRig {
    QString units = QStringLiteral("I");
    ScriptedPrompts prompts;
    std::unique_ptr<frmCuttingSpeed> w;
    explicit CuttingRig(const QString& u = QStringLiteral("I"), float diameter = 2,
                        const QString& db = kSpeedsFeeds)
        : units(u) {
        // The form is built in the body from the member copy of units, which was set in the
        // initialiser.
        w = std::make_unique<frmCuttingSpeed>(units, diameter, db, prompts);
    }
    QString label(const char* name) { return child<QLabel>(*w, name)->text(); }
    QString box(const char* name) { return child<QLineEdit>(*w, name)->text(); }
};

TEST(frmCuttingSpeed, TheCascadeEndsInARecommendation) {
    CuttingRig rig;
    QComboBox* category = child<QComboBox>(*rig.w, "cmbMaterialCategory");
    ASSERT_GT(category->count(), 0);
    category->setCurrentIndex(
        category->findText(QStringLiteral("Carbon and Alloy Steels (sample)")));
    QComboBox* material = child<QComboBox>(*rig.w, "cmbMaterial");
    material->setCurrentIndex(material->findText(QStringLiteral("1018 Low Carbon Steel")));
    EXPECT_TRUE(child<QComboBox>(*rig.w, "cmbHardness")->isEnabled());
    EXPECT_EQ(child<QComboBox>(*rig.w, "cmbMaterialCondition")->currentText(),
              QStringLiteral("Hot Rolled"));
    EXPECT_EQ(child<QComboBox>(*rig.w, "cmbToolMaterial")->currentText(), QStringLiteral("HSS"));
    EXPECT_EQ(rig.label("lblRecommendedSpeed"), QStringLiteral("130"));
    EXPECT_EQ(rig.box("txtCuttingSpeed"), QStringLiteral("130"));
    // 130 at a 2 inch piece gives 248, in the same proportion as 300 giving 573.
    EXPECT_EQ(rig.label("lblSpindleSpeed"), QStringLiteral("248"));
    EXPECT_EQ(rig.label("lblFeedRate"), QStringLiteral("0.004 to 0.010"));
    // The spindle speed box still holds its opening 0: no feed a minute.
    EXPECT_EQ(rig.label("lblFeedRateIPM"), QString());
    shoot(*rig.w, "frmCuttingSpeed");
}

TEST(frmCuttingSpeed, ALookupThatFindsNothingClearsTheRecommendation) {
    CuttingRig rig;
    QComboBox* category = child<QComboBox>(*rig.w, "cmbMaterialCategory");
    category->setCurrentIndex(
        category->findText(QStringLiteral("Carbon and Alloy Steels (sample)")));
    QComboBox* material = child<QComboBox>(*rig.w, "cmbMaterial");
    material->setCurrentIndex(material->findText(QStringLiteral("1018 Low Carbon Steel")));
    ASSERT_EQ(rig.label("lblRecommendedSpeed"), QStringLiteral("130"));
    // Cold drawn 1018 is not in the 125-175 hardness range.
    child<QComboBox>(*rig.w, "cmbMaterialCondition")->setCurrentIndex(1);
    // A lookup that finds no row empties the recommendation and feed labels instead of leaving the
    // old values.
    EXPECT_EQ(rig.label("lblRecommendedSpeed"), QString());
    EXPECT_EQ(rig.label("lblFeedRate"), QString());
}

TEST(frmCuttingSpeed, TheSpeedItWroteIsTakenBack) {
    CuttingRig rig(QStringLiteral("I"), 2, QStringLiteral("/nonexistent/speedsfeeds.db"));
    // A path with no file gives an empty category list and no message box, so the speed fields
    // still work on their own.
    EXPECT_EQ(child<QComboBox>(*rig.w, "cmbMaterialCategory")->count(), 0);
    child<QLineEdit>(*rig.w, "txtCuttingSpeed")->setText(QStringLiteral("300"));
    child<QLineEdit>(*rig.w, "txtSpindleSpeed")->clear();
    QTest::mouseClick(child<QPushButton>(*rig.w, "cmdComputeSpindleSpeeds"), Qt::LeftButton);
    // The box gets the speed with its unit, and the label gets the bare number.
    EXPECT_EQ(rig.box("txtSpindleSpeed"), QStringLiteral("573 rpm"));
    EXPECT_EQ(rig.label("lblSpindleSpeed"), QStringLiteral("573"));
    // Computing back reads "573 rpm" from the box, unit and all, and gives 300.02.
    QTest::mouseClick(child<QPushButton>(*rig.w, "cmdComputeCuttingSpeed2"), Qt::LeftButton);
    EXPECT_TRUE(rig.prompts.boxes.empty());
    EXPECT_EQ(rig.box("txtCuttingSpeed"), QStringLiteral("300.02"));
    // No recommendation has run, so the computed speed stands in for one.
    EXPECT_EQ(rig.label("lblRecommendedSpeed"), QStringLiteral("300.02"));
}

TEST(frmCuttingSpeed, AMillimetreDiameterIsReadAsMillimetres) {
    CuttingRig rig(QStringLiteral("M"), 50.8f, QStringLiteral("/nonexistent/speedsfeeds.db"));
    EXPECT_TRUE(child<QRadioButton>(*rig.w, "optMillimeters")->isChecked());
    // In millimetre units the diameter is shown as given, and the formula uses 50.8 / 25.4 = 2
    // inches, so 300 gives 573 just as it does in inches.
    EXPECT_EQ(rig.box("txtPieceDiameter"), QStringLiteral("50.8"));
    child<QLineEdit>(*rig.w, "txtCuttingSpeed")->setText(QStringLiteral("300"));
    rig.w->CalculateSpindleSpeed(false);
    EXPECT_EQ(rig.label("lblSpindleSpeed"), QStringLiteral("573"));
}

TEST(frmCuttingSpeed, BothInputsInvalidGiveOneBox) {
    CuttingRig rig(QStringLiteral("I"), 0, QStringLiteral("/nonexistent/speedsfeeds.db"));
    child<QLineEdit>(*rig.w, "txtSpindleSpeed")->setText(QStringLiteral("x"));
    // The two problems, spindle speed text and a zero diameter, are gathered into one box.
    rig.w->CalculateCuttingSpeed();
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text,
              QStringLiteral("Spindle Speed is required and must be numeric.\r\nPiece Diameter "
                             "must be greater than 0.\r\n"));
}

TEST(frmCuttingSpeed, ADatabaseFaultInAPickIsShownAndTheWindowStays) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.db"));
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("broken"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // A category whose table has no Material column.
        for (const char* s : {"CREATE TABLE MaterialCategory (\"Material Category\" TEXT, Turning "
                              "INTEGER, \"Table Name\" TEXT)",
                              "INSERT INTO MaterialCategory VALUES ('Odd', 1, 'Odd')",
                              "CREATE TABLE Odd (Name TEXT)"})
            ASSERT_TRUE(q.exec(QLatin1String(s)));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("broken"));
    CuttingRig rig(QStringLiteral("I"), 2, path);
    // The failing query already runs while the form is built: one box holds SQLite's message, and
    // the material list is left disabled while the window stays open.
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_TRUE(rig.prompts.boxes[0].text.contains(QStringLiteral(": no such column: Material")))
        << rig.prompts.boxes[0].text.toStdString();
    EXPECT_EQ(rig.prompts.boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_FALSE(child<QComboBox>(*rig.w, "cmbMaterial")->isEnabled());
}

// Every other dialog goes to the launchers given as the fallback.
struct RecordingLaunchers final : DialogLaunchers {
    std::vector<Dialog> shown;
    // Records each dialog passed on, in order.
    void show(Dialog d) override { shown.push_back(d); }
};

TEST(WizardDialogLaunchers, WizardsOpenHereTheRestGoesOn) {
    MachineSettings settings;
    settings.Units = QStringLiteral("I");
    PartSetup part;
    AppPaths paths(testpaths::in(testpaths::generatedDbDir), {});
    EditorRig editor;
    ScriptedPrompts prompts;
    RecordingLaunchers fallback;
    QWidget owner;
    WizardDialogLaunchers launchers(settings, part, paths, editor.editor, prompts, fallback,
                                    &owner);
    using D = DialogLaunchers::Dialog;
    // None of these four is a wizard, so each goes to the fallback unchanged and in order.
    for (D d : {D::MachineParameters, D::MaterialSize, D::ToolStart, D::ToolChest})
        launchers.show(d);
    EXPECT_EQ(fallback.shown,
              (std::vector<D>{D::MachineParameters, D::MaterialSize, D::ToolStart, D::ToolChest}));

    // Each wizard opens modally; the test closes it as Exit would.
    const auto closeActive = [] {
        // show runs a modal loop and does not return until the dialog closes, so the click is
        // queued beforehand on a zero timer and fires inside that loop. The cutting speed dialog
        // closes with Command2; the others close with cmdExit.
        QTimer::singleShot(0, [] {
            if (QWidget* w = QApplication::activeModalWidget())
                QTest::mouseClick(
                    w->findChild<QPushButton*>(w->objectName() == QLatin1String("frmCuttingSpeed")
                                                   ? QStringLiteral("Command2")
                                                   : QStringLiteral("cmdExit")),
                    Qt::LeftButton);
        });
    };
    closeActive();
    launchers.show(D::Tapering);
    // taperingWindow gives the tapering dialog the launcher keeps after it closes.
    frmTapering* first = launchers.taperingWindow();
    ASSERT_NE(first, nullptr);
    first->findChild<QLineEdit*>(QStringLiteral("txtEndingZ"))->setText(QStringLiteral("-2"));
    closeActive();
    launchers.show(D::Tapering);
    // A second show reuses the same window, so an entry made before closing is still there.
    EXPECT_EQ(launchers.taperingWindow(), first);
    EXPECT_EQ(first->findChild<QLineEdit*>(QStringLiteral("txtEndingZ"))->text(),
              QStringLiteral("-2"));
    closeActive();
    launchers.show(D::Threading);
    closeActive();
    launchers.show(D::CuttingSpeed);
    // No wizard reached the fallback, which still holds only the four dialogs.
    EXPECT_EQ(fallback.shown.size(), 4u);
}

} // namespace
