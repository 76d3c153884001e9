#include "BoardFixture.h"
#include "EngineRig.h"
#include "OnModal.h"
#include "WindowShots.h"
#include "wizards/BoardTurretLink.h"
#include "wizards/forms/frmBlankSize.h"
#include "wizards/forms/frmSetToolOffsets.h"
#include "wizards/forms/frmToolChest.h"
#include "wizards/forms/frmToolStart.h"
#include "wizards/forms/MainEditor.h"
#include "wizards/forms/ToolingDialogLaunchers.h"
#include "wizards/forms/ToolPictureBox.h"
#include "wizards/forms/WizardDialogLaunchers.h"
#include "wizards/PartSetupDialogs.h"
#include "wizards/ToolChest.h"
#include "wizards/ToolOffsets.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

namespace {

// The lathe screen of the engine as the dialogs change it, each call noted.
struct NotedScreen final : public ToolingScreen {
    explicit NotedScreen(LatheScreen& screen) : real(screen, nullptr) {}
    void ComputeLatheScreenScale(bool noRedraw) override {
        calls << QStringLiteral("scale %1").arg(noRedraw);
        real.ComputeLatheScreenScale(noRedraw);
    }
    void PlaceToolImage() override {
        calls << QStringLiteral("place");
        real.PlaceToolImage();
    }
    void UpdateMainToolPicture() override {
        calls << QStringLiteral("picture");
        real.UpdateMainToolPicture();
    }
    LatheToolingScreen real;
    QStringList calls;
};

struct NotedTurret final : public TurretLink {
    void SendSpeedTriple(int32_t u, int32_t s, int32_t a) override {
        sent << QStringLiteral("triple %1,%2,%3").arg(u).arg(s).arg(a);
    }
    void command(const QString& cmd, const QString&) override { sent << cmd; }
    void WaitForToolTurretToStop(float timeout, uint32_t) override {
        sent << QStringLiteral("wait %1").arg(timeout);
    }
    void SendSpeedLimits() override { sent << QStringLiteral("limits"); }
    QStringList sent;
};

// The Graphic-mode engine over the shipped inch set-up (tools 1 to 4, tool 1 current), the
// main window's editor as a plain text box, and the dialogs' services over them.
struct ToolingRig : EngineRig {
    ToolingRig() {
        sys.Settings.SetupFileName = QStringLiteral("rx720lathe.kvs");
        sys.Settings.ParametersChanged = 0;
    }
    QPlainTextEdit box;
    MainEditor editor{&box};
    RecordingUnitsLabel units;
    SetupFile setup{sys.Settings,     sys.Tools, sys.Part, sys.Run, sys.Interpreter,
                    sys.FileAccessed, units,     errors,   paths};
    NotedScreen screen{engine.screen()};
    MCodeToolChange changer{sys.Interpreter, engine.mCodes()};
    NotedTurret turret;
    ScriptedFileDialog files;

    partsetup::Context part() { return {sys.Settings, sys.Part, editor, setup, screen, prompts}; }
    toolchest::Context chest() { return {sys.Tools, sys.Machine, sys.Settings, prompts, changer}; }
    frmToolChest::Services chestServices() {
        return {{screen, setup, statusBar}, editor, turret, files, paths, sys.FileAccessed};
    }
    tooloffsets::Context offsets() {
        return {sys.Settings, sys.Tools, sys.Machine, prompts, statusBar};
    }
    QString setupText() {
        return QString::fromLatin1(
            fileBytes(setup.setupFilePath(QStringLiteral("rx720lathe.kvs"), QString())));
    }
};

// ---- Material Size and Tool Start ----

TEST(MaterialSize, OpensWithTheStoredBlankAndOrigins) {
    ToolingRig rig;
    rig.sys.Part.PartDimZ = 2.5f;
    rig.sys.Part.PartXDmr = 0.75f;
    rig.sys.Part.PartIDmr = 0;
    rig.sys.Part.ToolOrigin = QStringLiteral("bottom");
    rig.sys.Part.ZOrigin = -1;
    frmBlankSize w(rig.part());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Material Size"));
    EXPECT_EQ(w.txtZ->text(), QStringLiteral(" 2.5"));
    EXPECT_EQ(w.txtX->text(), QStringLiteral(" .75"));
    EXPECT_EQ(w.txtIdmr->text(), QStringLiteral(" 0"));
    EXPECT_TRUE(w.optOriginBottom->isChecked());
    EXPECT_TRUE(w.optOriginRight->isChecked());
    EXPECT_FALSE(w.chkSaveValues->isChecked());
    EXPECT_FALSE(w.chkWriteValues->isChecked());
    shoot(w, "frmBlankSize");
}

// A length or outside diameter that is not a positive number is refused with the box, and
// nothing is stored even when other entries changed too.
TEST(MaterialSize, RefusesDimensionsThatAreNotPositive) {
    const struct {
        const char* length;
        const char* diameter;
    } cases[] = {{"0", "2"}, {"3", "-1"}, {"-0.5", "2"}, {"3", "0"}};
    for (const auto& k : cases) {
        ToolingRig rig;
        const PartSetup before = rig.sys.Part;
        frmBlankSize w(rig.part());
        w.show();
        w.txtZ->setText(QLatin1String(k.length));
        w.txtX->setText(QLatin1String(k.diameter));
        w.txtIdmr->setText(QStringLiteral("0.2"));
        w.optOriginTop->setChecked(true);
        w.chkSaveValues->setChecked(true);
        w.chkWriteValues->setChecked(true);
        QTest::mouseClick(w.cmdApply, Qt::LeftButton);
        ASSERT_EQ(rig.prompts.boxes.size(), 1u) << k.length << " " << k.diameter;
        const auto& box = rig.prompts.boxes[0];
        EXPECT_EQ(box.text, QStringLiteral("           Invalid Part Dimension Detected!\r"
                                           "ALL Part Dimensions must be Positive Numbers!"));
        EXPECT_EQ(box.title, QStringLiteral("System Message"));
        EXPECT_EQ(box.icon, MsgIcon::Critical);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(rig.sys.Part.PartDimZ, before.PartDimZ);
        EXPECT_EQ(rig.sys.Part.PartIDmr, before.PartIDmr);
        EXPECT_EQ(rig.sys.Part.ToolOrigin, before.ToolOrigin);
        EXPECT_EQ(rig.sys.Settings.ParametersChanged, 0);
        EXPECT_TRUE(rig.box.toPlainText().isEmpty());
        EXPECT_TRUE(rig.screen.calls.isEmpty());
    }
}

// A box that reads as a number only by its leading part ("2,5" as 2, "0,5" as 0, "1 5" as 15) or
// not at all is named, before its value is judged, and nothing is stored, written or saved; the
// tool start takes any number, so there it is the only refusal.
TEST(MaterialSize, ABoxThatIsNoNumberAsAWholeIsNamed) {
    const struct {
        int box; // 0 length, 1 diameter, 2 inside
        const char* named;
    } boxes[] = {{0, "Length (Z-axis)"}, {1, "Diameter (X-axis)"}, {2, "Inside Diameter"}};
    for (const auto& k : boxes)
        for (const char* typed : {"2,5", "0,5", "1 5", "abc"}) {
            SCOPED_TRACE(std::string(k.named) + " = " + typed);
            ToolingRig rig;
            const PartSetup before = rig.sys.Part;
            const QString setupBefore = rig.setupText();
            frmBlankSize w(rig.part());
            w.show();
            QLineEdit* box = k.box == 0 ? w.txtZ : k.box == 1 ? w.txtX : w.txtIdmr;
            box->selectAll();
            QTest::keyClicks(box, QLatin1String(typed));
            w.chkSaveValues->setChecked(true);
            w.chkWriteValues->setChecked(true);
            QTest::mouseClick(w.cmdApply, Qt::LeftButton);
            ASSERT_EQ(rig.prompts.boxes.size(), 1u);
            EXPECT_EQ(rig.prompts.boxes[0].text,
                      QLatin1String(k.named) +
                          QStringLiteral(" is required and must be numeric: \"") +
                          QLatin1String(typed) +
                          QStringLiteral("\" is not a number (the decimal point is \".\")."));
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(rig.sys.Part.PartDimZ, before.PartDimZ);
            EXPECT_EQ(rig.sys.Part.PartXDmr, before.PartXDmr);
            EXPECT_EQ(rig.sys.Part.PartIDmr, before.PartIDmr);
            EXPECT_TRUE(rig.box.toPlainText().isEmpty());
            EXPECT_EQ(rig.setupText(), setupBefore);
        }
}

TEST(ToolStart, ABoxThatIsNoNumberAsAWholeIsNamed) {
    for (bool x : {true, false})
        for (const char* typed : {"0,5", "1 5", "- 2"}) {
            SCOPED_TRACE(std::string(x ? "X " : "Z ") + typed);
            ToolingRig rig;
            const PartSetup before = rig.sys.Part;
            const QString setupBefore = rig.setupText();
            frmToolStart w(rig.part());
            w.show();
            QLineEdit* box = x ? w.txtXstart : w.txtZstart;
            box->selectAll();
            QTest::keyClicks(box, QLatin1String(typed));
            w.chkSaveValues->setChecked(true);
            w.chkWriteValues->setChecked(true);
            QTest::mouseClick(w.cmdAccept, Qt::LeftButton);
            ASSERT_EQ(rig.prompts.boxes.size(), 1u);
            EXPECT_EQ(rig.prompts.boxes[0].text,
                      (x ? QStringLiteral("X-Position") : QStringLiteral("Z-Position")) +
                          QStringLiteral(" is required and must be numeric: \"") +
                          QLatin1String(typed) +
                          QStringLiteral("\" is not a number (the decimal point is \".\")."));
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(rig.sys.Part.XStartPos, before.XStartPos);
            EXPECT_EQ(rig.sys.Part.ZStartPos, before.ZStartPos);
            EXPECT_TRUE(rig.box.toPlainText().isEmpty());
            EXPECT_EQ(rig.setupText(), setupBefore);
        }
}

// A negative inside diameter is refused by name and nothing is stored; 0 (solid stock) is taken.
TEST(MaterialSize, ANegativeInsideDiameterIsRefused) {
    for (const char* inside : {"-0.25", "0"}) {
        SCOPED_TRACE(inside);
        ToolingRig rig;
        const PartSetup before = rig.sys.Part;
        frmBlankSize w(rig.part());
        w.show();
        w.txtZ->setText(QStringLiteral("3"));
        w.txtX->setText(QStringLiteral("2"));
        w.txtIdmr->selectAll();
        QTest::keyClicks(w.txtIdmr, QLatin1String(inside));
        QTest::mouseClick(w.cmdApply, Qt::LeftButton);
        if (inside[0] == '0') {
            EXPECT_TRUE(rig.prompts.boxes.empty());
            EXPECT_EQ(rig.sys.Part.PartIDmr, 0.0f);
            continue;
        }
        ASSERT_EQ(rig.prompts.boxes.size(), 1u);
        EXPECT_TRUE(rig.prompts.boxes[0].text.startsWith(
            QLatin1String("The Inside Diameter must not be negative")));
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(rig.sys.Part.PartIDmr, before.PartIDmr);
        EXPECT_EQ(rig.sys.Part.PartDimZ, before.PartDimZ);
    }
}

// A set-up read from a file holds the origin in lower case: Accept without a change stores it in
// upper case and neither marks the settings changed nor redraws.
TEST(MaterialSize, UnchangedAcceptOnlyUpperCasesTheOrigin) {
    ToolingRig rig;
    rig.sys.Part.ToolOrigin = QStringLiteral("bottom");
    frmBlankSize w(rig.part());
    w.show();
    QTest::mouseClick(w.cmdApply, Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(rig.sys.Part.ToolOrigin, QStringLiteral("BOTTOM"));
    EXPECT_EQ(rig.sys.Settings.ParametersChanged, 0);
    EXPECT_TRUE(rig.screen.calls.isEmpty());
}

// Written values land in the program head in the editor's own line ends, replacing an existing
// line of the same key; a new size refits the picture and the blank is drawn anew.
TEST(MaterialSize, WritesTheMetaLinesAndRedrawsTheBlank) {
    ToolingRig rig;
    rig.sys.Settings.Units = QStringLiteral("m");
    rig.box.setPlainText(QStringLiteral("/*  {PART LENGTH}:  3\n/ roughing\nG90\nG0 X1 Z0\nM2\n"));
    const auto viewBefore = rig.engine.screen().view();
    frmBlankSize w(rig.part());
    w.show();
    w.txtZ->setText(QStringLiteral("1.23456"));
    w.txtX->setText(QStringLiteral("2.5"));
    w.txtIdmr->setText(QStringLiteral("0.5"));
    w.optOriginRight->setChecked(true);
    w.optOriginTop->setChecked(true);
    w.chkWriteValues->setChecked(true);
    QTest::mouseClick(w.cmdApply, Qt::LeftButton);
    EXPECT_EQ(rig.box.toPlainText(), QStringLiteral("/*  {PART LENGTH}:  1.2346\n"
                                                    "/*  {UNITS}:  MM\n"
                                                    "/*  {O.D.}:  2.5\n"
                                                    "/*  {I.D.}:  0.5\n"
                                                    "/*       {X ORIGIN ZERO}:  TOP\n"
                                                    "/*       {Z ORIGIN ZERO}:  RIGHT\n"
                                                    "/ roughing\nG90\nG0 X1 Z0\nM2\n"));
    EXPECT_EQ(rig.sys.Part.ZOrigin, -1);
    EXPECT_EQ(rig.sys.Part.PartXDmr, 2.5f);
    EXPECT_EQ(rig.sys.Settings.ParametersChanged, -1);
    EXPECT_EQ(rig.screen.calls, (QStringList{QStringLiteral("scale 0"), QStringLiteral("place")}));
    EXPECT_NE(rig.engine.screen().view().ViewZMax, viewBefore.ViewZMax);
    // One undo takes the whole write back.
    rig.box.undo();
    EXPECT_EQ(rig.box.toPlainText(),
              QStringLiteral("/*  {PART LENGTH}:  3\n/ roughing\nG90\nG0 X1 Z0\nM2\n"));
}

TEST(MaterialSize, EmptyProgramGetsTheLinesInTheEditorsLineEnds) {
    ToolingRig rig;
    rig.sys.Part.ToolOrigin = QStringLiteral("BOTTOM");
    rig.sys.Part.ZOrigin = 1;
    rig.sys.Part.PartDimZ = 3;
    rig.sys.Part.PartXDmr = 1;
    rig.sys.Part.PartIDmr = 0;
    frmBlankSize w(rig.part());
    w.show();
    w.chkWriteValues->setChecked(true);
    QTest::mouseClick(w.cmdApply, Qt::LeftButton);
    EXPECT_EQ(rig.box.toPlainText(), QStringLiteral("/*  {UNITS}:  INCH\n"
                                                    "/*  {PART LENGTH}:  3\n"
                                                    "/*  {O.D.}:  1\n"
                                                    "/*  {I.D.}:  0\n"
                                                    "/*       {X ORIGIN ZERO}:  BOTTOM\n"
                                                    "/*       {Z ORIGIN ZERO}:  LEFT\n"));
    EXPECT_FALSE(rig.box.toPlainText().contains(QLatin1Char('\r')));
}

TEST(ToolStart, SaveOnlyStoresAndWritesTheSetupButNotTheProgram) {
    ToolingRig rig;
    rig.sys.Part.XStartPos = 0;
    rig.sys.Part.ZStartPos = 0.05f;
    rig.box.setPlainText(QStringLiteral("G90\n"));
    frmToolStart w(rig.part());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Enter Tool Start Values:"));
    EXPECT_EQ(w.txtZstart->text(), QStringLiteral("0.05"));
    shoot(w, "frmToolStart");
    w.show();
    w.txtZstart->setText(QStringLiteral("0.1"));
    w.chkSaveValues->setChecked(true);
    QTest::mouseClick(w.cmdAccept, Qt::LeftButton);
    EXPECT_EQ(rig.sys.Part.ZStartPos, 0.1f);
    EXPECT_EQ(rig.box.toPlainText(), QStringLiteral("G90\n"));
    EXPECT_TRUE(rig.screen.calls.isEmpty());
    // The setup file holds the new position: read back into a fresh record it comes back.
    rig.sys.Part.ZStartPos = 7;
    rig.setup.SetupKVP(QStringLiteral("L"), QStringLiteral("rx720lathe.kvs"), QString());
    EXPECT_EQ(rig.sys.Part.ZStartPos, 0.1f);
}

TEST(ToolStart, IdenticalValuesLeaveTheChangeFlagButStillWriteTheLines) {
    ToolingRig rig;
    rig.sys.Part.XStartPos = -0.25f;
    rig.sys.Part.ZStartPos = 1.23456f;
    frmToolStart w(rig.part());
    w.show();
    w.chkWriteValues->setChecked(true);
    w.txtZstart->setText(QStringLiteral("1.23456"));
    QTest::mouseClick(w.cmdAccept, Qt::LeftButton);
    EXPECT_EQ(rig.sys.Settings.ParametersChanged, 0);
    EXPECT_EQ(rig.box.toPlainText(),
              QStringLiteral("/*  {X START}:  -0.25\n/*  {Z START}:  1.2346\n"));
}

// The part-setup and tool lines a program head carries read back, through the program's own
// reader, as the values written: lengths from ten million up, tool values of a few steps of a
// 2540-steps-an-inch axis to seven digits.
TEST(MetaLines, LargeAndFineValuesReadBackAsWritten) {
    ToolingRig rig;
    rig.sys.Settings.Units = QStringLiteral("M");
    PartSetup& part = rig.sys.Part;
    part.PartDimZ = 12345678;
    part.PartXDmr = 98765432;
    part.PartIDmr = 10000001;
    part.XStartPos = -12345679;
    part.ZStartPos = 0.0003f; // kept to four decimals
    ToolTable& tools = rig.sys.Tools;
    tools.ToolUsed = {};
    tools.ToolUsed[7] = true;
    tools.ToolName[7] = QStringLiteral("Threading");
    tools.ToolNoseRadius[7] = 0.001181102f;
    tools.XToolOffset[7] = -0.0003937008f;
    tools.ZToolOffset[7] = 16777218;
    const PartSetup partBefore = part;
    const ToolTable toolsBefore = tools;

    QStringList lines = partsetup::materialSizeMetaLines(rig.sys.Settings, part) +
                        partsetup::toolStartMetaLines(part) + toolchest::usedToolMetaLines(tools);
    EXPECT_TRUE(lines.contains(QStringLiteral("{PART LENGTH}:  12345678")))
        << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("{X START}:  -12345679")));
    EXPECT_TRUE(lines.contains(QStringLiteral("{Z START}:  0.0003")));
    EXPECT_TRUE(lines.contains(QStringLiteral("{TOOL}:  #7, Threading, RADIUS = 0.001181102, "
                                              "X-OFFSET = -0.0003937008, Z-OFFSET = 16777218")));

    part = PartSetup{};
    tools = ToolTable{};
    rig.prompts.answers.push_back(AnswerYes);
    bool asked = false;
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_FALSE(line.contains(QRegularExpression(QStringLiteral("[0-9.]E"))));
        rig.engine.metaCommands().ParseMetaLine(QStringLiteral("/*  ") + line, asked);
    }
    EXPECT_EQ(part.PartDimZ, partBefore.PartDimZ);
    EXPECT_EQ(part.PartXDmr, partBefore.PartXDmr);
    EXPECT_EQ(part.PartIDmr, partBefore.PartIDmr);
    EXPECT_EQ(part.XStartPos, partBefore.XStartPos);
    EXPECT_EQ(part.ZStartPos, partBefore.ZStartPos);
    EXPECT_EQ(tools.ToolNoseRadius[7], toolsBefore.ToolNoseRadius[7]);
    EXPECT_EQ(tools.XToolOffset[7], toolsBefore.XToolOffset[7]);
    EXPECT_EQ(tools.ZToolOffset[7], toolsBefore.ZToolOffset[7]);
}

// ---- Tool chest ----

// Ten rows over 99 tools: an edit of tool 3 survives scrolling to the end (tools 90 to 99) and
// back, and Accept stores it.
TEST(ToolChest, ScrollingKeepsEditsAndShowsTheLastTools) {
    ToolingRig rig;
    frmToolChest w(rig.chest(), rig.chestServices());
    w.show();
    EXPECT_EQ(w.lblToolNum[0]->text(), QStringLiteral("1"));
    EXPECT_EQ(w.txtToolName[1]->text(), QStringLiteral("Left Hand Turning Tool"));
    EXPECT_EQ(w.txtXOffset[1]->text(), QStringLiteral("0.0050"));
    EXPECT_EQ(w.txtZOffset[1]->text(), QStringLiteral("-0.1250"));
    w.txtToolName[2]->setText(QStringLiteral("Grooving"));
    w.txtRadius[2]->setText(QStringLiteral("0.03"));
    w.VScroll1->setValue(w.VScroll1->maximum());
    EXPECT_EQ(w.lblToolNum[0]->text(), QStringLiteral("90"));
    EXPECT_EQ(w.lblToolNum[9]->text(), QStringLiteral("99"));
    EXPECT_TRUE(w.txtToolName[2]->text().isEmpty());
    w.txtToolName[9]->setText(QStringLiteral("Last"));
    w.VScroll1->setValue(1);
    EXPECT_EQ(w.txtToolName[2]->text(), QStringLiteral("Grooving"));
    EXPECT_EQ(w.txtRadius[2]->text(), QStringLiteral("0.0300"));
    // Nothing reaches the shared table before Accept.
    EXPECT_EQ(rig.sys.Tools.ToolName[3], QStringLiteral("Parting Tool 1/16 Wide"));
    QTest::mouseClick(w.cmdAccept, Qt::LeftButton);
    EXPECT_EQ(rig.sys.Tools.ToolName[3], QStringLiteral("Grooving"));
    EXPECT_EQ(rig.sys.Tools.ToolNoseRadius[3], 0.03f);
    EXPECT_EQ(rig.sys.Tools.ToolName[99], QStringLiteral("Last"));
    EXPECT_EQ(rig.sys.Tools.ToolCount, 99);
}

// A number box shows its number in the units' pattern when it loses the focus; text that is no
// number stays as typed, for Accept to name.
TEST(ToolChest, NumberBoxesTakeTheUnitsPattern) {
    const struct {
        const char* units;
        const char* typed;
        const char* shown;
    } cases[] = {{"M", "0.5", "0.500"},
                 {"I", "0.5", "0.5000"},
                 {"I", "abc", "abc"},
                 {"M", "0,5", "0,5"},
                 {"i", "1.23456", "1.2346"}};
    for (const auto& k : cases) {
        ToolingRig rig;
        rig.sys.Settings.Units = QLatin1String(k.units);
        frmToolChest w(rig.chest(), rig.chestServices());
        w.show();
        QApplication::setActiveWindow(&w);
        w.txtRadius[4]->setFocus();
        w.txtRadius[4]->setText(QLatin1String(k.typed));
        w.txtXOffset[4]->setFocus();
        EXPECT_EQ(w.txtRadius[4]->text(), QLatin1String(k.shown)) << k.units << " " << k.typed;
    }
}

// A radius or offset typed with a decimal comma is no number: leaving the box keeps the text,
// and Accept, Write Tool Meta-Commands and scrolling name the tool and the column and leave the
// table, the setup file and the program as they were.
TEST(ToolChest, ABoxThatIsNoNumberIsNamedAndNothingIsStored) {
    const struct {
        int column;
        const char* typed;
        const char* named;
    } cases[] = {{0, "0,0156", "Tool #3 Radius"},  {1, "0,0125", "Tool #3 X-Offset"},
                 {2, "-0,25", "Tool #3 Z-Offset"}, {0, "0,5", "Tool #3 Radius"},
                 {2, "0,5", "Tool #3 Z-Offset"},   {0, "1 5", "Tool #3 Radius"},
                 {1, "0 .5", "Tool #3 X-Offset"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.typed);
        ToolingRig rig;
        rig.box.setPlainText(QStringLiteral("G0 X1 Z1"));
        const ToolTable before = rig.sys.Tools;
        const QString setupBefore = rig.setupText();
        frmToolChest w(rig.chest(), rig.chestServices());
        w.show();
        QApplication::setActiveWindow(&w);
        QLineEdit* box = k.column == 0   ? w.txtRadius[2]
                         : k.column == 1 ? w.txtXOffset[2]
                                         : w.txtZOffset[2];
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QLatin1String(k.typed));
        w.txtToolName[5]->setFocus();
        EXPECT_EQ(box->text(), QLatin1String(k.typed));

        const QString message = QLatin1String(k.named) +
                                QStringLiteral(" is required and must be numeric: \"") +
                                QLatin1String(k.typed) +
                                QStringLiteral("\" is not a number (the decimal point is \".\").");
        QTest::mouseClick(w.cmdAccept, Qt::LeftButton);
        ASSERT_EQ(rig.prompts.boxes.size(), 1u);
        EXPECT_EQ(rig.prompts.boxes[0].text, message);
        EXPECT_EQ(rig.prompts.boxes[0].title, QStringLiteral("Tool Chest"));
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), box);

        rig.prompts.boxes.clear();
        QTest::mouseClick(w.cmdWriteToolsToProgram, Qt::LeftButton);
        ASSERT_EQ(rig.prompts.boxes.size(), 1u); // the refusal, not the question
        EXPECT_EQ(rig.prompts.boxes[0].text, message);

        rig.prompts.boxes.clear();
        w.VScroll1->setValue(40);
        ASSERT_EQ(rig.prompts.boxes.size(), 1u);
        EXPECT_EQ(rig.prompts.boxes[0].text, message);
        EXPECT_EQ(w.VScroll1->value(), 1);
        EXPECT_EQ(w.lblToolNum[2]->text(), QStringLiteral("3"));
        EXPECT_EQ(box->text(), QLatin1String(k.typed));

        EXPECT_EQ(rig.sys.Tools.ToolNoseRadius[3], before.ToolNoseRadius[3]);
        EXPECT_EQ(rig.sys.Tools.XToolOffset[3], before.XToolOffset[3]);
        EXPECT_EQ(rig.sys.Tools.ZToolOffset[3], before.ZToolOffset[3]);
        EXPECT_EQ(rig.setupText(), setupBefore);
        EXPECT_EQ(rig.box.toPlainText(), QStringLiteral("G0 X1 Z1"));

        // Put right, Accept stores it.
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("0.5"));
        rig.prompts.boxes.clear();
        QTest::mouseClick(w.cmdAccept, Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
        const float stored = k.column == 0   ? rig.sys.Tools.ToolNoseRadius[3]
                             : k.column == 1 ? rig.sys.Tools.XToolOffset[3]
                                             : rig.sys.Tools.ZToolOffset[3];
        EXPECT_EQ(stored, 0.5f);
    }
}

// A number box holds seven characters. Leaving it rewrites the number in the units' pattern
// only where the box can show the result: a number it cannot show (its whole digits alone are
// too many) keeps its text, and Accept names the box and stores nothing, where a cut text was
// once kept as another number. A pattern too long only by zeros of its fraction shows without
// them.
TEST(ToolChest, ANumberItsBoxCannotShowIsRefusedByNameNeverCut) {
    const struct {
        const char* units;
        const char* typed;
        const char* shown; // nullptr: refused
        float kept;
    } cases[] = {{"I", "3.4e38", nullptr, 0},
                 {"I", "1.5e15", nullptr, 0},
                 {"M", "1e7", nullptr, 0},
                 {"I", "-1e7", nullptr, 0},
                 {"I", "-150.5", "-150.50", -150.5f},
                 {"M", "-150", "-150.00", -150.0f},
                 {"I", "1e6", "1000000", 1e6f},
                 {"M", "2.5e-4", "0.000", 0.0f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.units) + " " + k.typed);
        ToolingRig rig;
        rig.sys.Settings.Units = QLatin1String(k.units);
        const ToolTable before = rig.sys.Tools;
        const QString setupBefore = rig.setupText();
        frmToolChest w(rig.chest(), rig.chestServices());
        w.show();
        QApplication::setActiveWindow(&w);
        QLineEdit* box = w.txtXOffset[2];
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QLatin1String(k.typed));
        QTest::keyClick(box, Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), box);
        QTest::mouseClick(w.cmdAccept, Qt::LeftButton);
        if (k.shown) {
            EXPECT_TRUE(rig.prompts.boxes.empty());
            EXPECT_FALSE(w.isVisible());
            EXPECT_EQ(rig.sys.Tools.XToolOffset[3], k.kept);
            continue;
        }
        EXPECT_EQ(box->text().toStdString(), k.typed);
        ASSERT_EQ(rig.prompts.boxes.size(), 1u);
        EXPECT_EQ(rig.prompts.boxes[0].text.toStdString(),
                  "Tool #3 X-Offset is too large for its box: \"" + std::string(k.typed) +
                      "\" cannot be shown in 7 characters, so it is not kept.");
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), box);
        EXPECT_EQ(rig.sys.Tools.XToolOffset[3], before.XToolOffset[3]);
        EXPECT_EQ(rig.setupText(), setupBefore);
        // Scrolling away is refused alike.
        rig.prompts.boxes.clear();
        w.VScroll1->setValue(40);
        EXPECT_EQ(rig.prompts.boxes.size(), 1u);
        EXPECT_EQ(w.VScroll1->value(), 1);
        EXPECT_EQ(box->text(), QLatin1String(k.typed));
    }
}

// A length kept longer than the box shows (a setup file written by hand) is shown whole, and
// Accept and scrolling keep it as it was.
TEST(ToolChest, AKeptLengthTooLongForTheBoxIsShownWholeAndKept) {
    ToolingRig rig;
    rig.sys.Tools.XToolOffset[3] = 1.5e15f;
    rig.sys.Tools.ZToolOffset[3] = -12345.5f;
    frmToolChest w(rig.chest(), rig.chestServices());
    w.show();
    const QString x = formatNumber(1.5e15f, u"#0.0000");
    const QString z = formatNumber(-12345.5f, u"#0.0000");
    EXPECT_EQ(w.txtXOffset[2]->text().toStdString(), x.toStdString());
    EXPECT_EQ(w.txtZOffset[2]->text().toStdString(), z.toStdString());
    w.VScroll1->setValue(40);
    w.VScroll1->setValue(1);
    EXPECT_EQ(w.txtXOffset[2]->text().toStdString(), x.toStdString());
    QTest::mouseClick(w.cmdAccept, Qt::LeftButton);
    EXPECT_TRUE(rig.prompts.boxes.empty());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(rig.sys.Tools.XToolOffset[3], 1.5e15f);
    EXPECT_EQ(rig.sys.Tools.ZToolOffset[3], -12345.5f);
}

// Accept with another tool selected changes the tool as an M06 line would, shows its picture
// in the main window and its name in the status bar, and keeps the setup file.
TEST(ToolChest, AcceptChangesTheToolAndShowsIt) {
    ToolingRig rig;
    rig.sys.Machine.CurrentTool = 1;
    frmToolChest w(rig.chest(), rig.chestServices());
    EXPECT_TRUE(w.optSelected[0]->isChecked());
    EXPECT_TRUE(w.optDefault[0]->isChecked());
    shoot(w, "frmToolChest");
    w.show();
    QTest::mouseClick(w.optSelected[3], Qt::LeftButton);
    EXPECT_EQ(w.shownTool(), 4);
    EXPECT_EQ(w.lblToolImageNumber->text(), QStringLiteral("Tool #4 Image"));
    QTest::mouseClick(w.cmdAccept, Qt::LeftButton);
    EXPECT_EQ(rig.sys.Machine.CurrentTool, 4);
    EXPECT_EQ(rig.sys.Interpreter.a2, QStringLiteral("M06 T4"));
    EXPECT_EQ(rig.statusBar.panelText(1), QStringLiteral("TOOL #4 THREADING TOOL 60 DEGREE"));
    EXPECT_TRUE(rig.screen.calls.contains(QStringLiteral("picture")));
    EXPECT_FALSE(rig.engine.screen().toolImage().picture.isNull());
    EXPECT_TRUE(rig.engine.screen().toolImage().stretch);
    EXPECT_TRUE(rig.prompts.boxes.empty());
    EXPECT_TRUE(rig.setupText().contains(QStringLiteral("tool name =Threading Tool 60 Degree")));
}

// A tool working from the top shows the mirrored twin of its picture in the main window.
TEST(ToolChest, MainWindowShowsTheMirroredPictureForTheTopSide) {
    ToolingRig rig;
    QImage plain(27, 88, QImage::Format_RGB32);
    plain.fill(Qt::red);
    QImage twin(27, 88, QImage::Format_RGB32);
    twin.fill(Qt::blue);
    const QString folder = rig.paths.dataFolder();
    ASSERT_TRUE(plain.save(folder + QStringLiteral("/bore.gif"), "PNG"));
    ASSERT_TRUE(twin.save(folder + QStringLiteral("/borex.gif"), "PNG"));
    rig.sys.Tools.ToolPictureFilename[2] = folder + QStringLiteral("/bore.gif");
    rig.sys.Part.ToolOrigin = QStringLiteral("top");
    frmToolChest w(rig.chest(), rig.chestServices());
    w.show();
    QTest::mouseClick(w.optSelected[1], Qt::LeftButton);
    EXPECT_EQ(w.picTool->picture().pixelColor(5, 5), QColor(Qt::red));
    QTest::mouseClick(w.cmdAccept, Qt::LeftButton);
    EXPECT_EQ(rig.sys.Machine.CurrentTool, 2);
    EXPECT_EQ(rig.engine.screen().toolImage().picture.pixelColor(5, 5), QColor(Qt::blue));
}

TEST(ToolChest, NoCurrentToolMeansNoSelectionAndNoChange) {
    ToolingRig rig;
    rig.sys.Machine.CurrentTool = 0;
    frmToolChest w(rig.chest(), rig.chestServices());
    w.show();
    for (QRadioButton* option : w.optSelected)
        EXPECT_FALSE(option->isChecked());
    QTest::mouseClick(w.cmdAccept, Qt::LeftButton);
    EXPECT_EQ(rig.sys.Machine.CurrentTool, 0);
    EXPECT_TRUE(rig.sys.Interpreter.a2.isEmpty());
    EXPECT_EQ(rig.statusBar.panelText(1), QStringLiteral("TOOL #0 "));
}

// A blank tool beyond ToolCount is refused by the tool change's own question; No keeps the tool.
TEST(ToolChest, SelectingAToolBeyondTheCountAsksTheToolChange) {
    ToolingRig rig;
    frmToolChest w(rig.chest(), rig.chestServices());
    w.show();
    w.VScroll1->setValue(3);
    QTest::mouseClick(w.optSelected[9], Qt::LeftButton); // tool 12
    rig.prompts.answer(AnswerYes);
    QTest::mouseClick(w.cmdAccept, Qt::LeftButton);
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text,
              QStringLiteral("Invalid tool number...  Continue with same tool?"));
    EXPECT_EQ(rig.sys.Machine.CurrentTool, 1);
    EXPECT_EQ(rig.statusBar.panelText(1), QStringLiteral("TOOL #1 RIGHT HAND TURNING TOOL"));
}

// A changed offset of the selected tool is confirmed; No keeps the old offsets but every other
// edit of that tool.
TEST(ToolChest, DeclinedOffsetChangeKeepsTheOldOffsetsOnly) {
    ToolingRig rig;
    rig.sys.Machine.CurrentTool = 2;
    frmToolChest w(rig.chest(), rig.chestServices());
    w.show();
    w.txtZOffset[1]->setText(QStringLiteral("-0.5"));
    w.txtToolName[1]->setText(QStringLiteral("LH turning"));
    rig.prompts.answer(AnswerNo);
    QTest::mouseClick(w.cmdAccept, Qt::LeftButton);
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text,
              QStringLiteral("The X and/or Z-Offset values have changed for the currently "
                             "selected tool.\r\n\r\nAre you sure you want to change these "
                             "values for the current tool ?"));
    EXPECT_EQ(rig.sys.Tools.ZToolOffset[2], -0.125f);
    EXPECT_EQ(rig.sys.Tools.ToolName[2], QStringLiteral("LH turning"));
}

// ToolCount follows the highest tool that holds anything: a name, a picture, or any offset or
// radius other than 0, negative ones included, so a touched-off tool is kept in the setup file.
TEST(ToolChest, ToolCountFollowsTheHighestDefinedTool) {
    const struct {
        const char* what;
        int tool;
        float x;
        const char* picture;
        int16_t count;
    } cases[] = {{"only a negative X offset", 7, -0.1f, "", 7},
                 {"only a picture", 9, 0, "bore.gif", 9},
                 {"a positive X offset", 6, 0.1f, "", 6},
                 {"nothing beyond tool 4", 0, 0, "", 4}};
    for (const auto& k : cases) {
        ToolTable tools;
        for (int n = 1; n <= 4; ++n)
            tools.ToolName[size_t(n)] = QStringLiteral("T%1").arg(n);
        MachineState machine;
        MachineSettings settings;
        ScriptedPrompts prompts;
        NotedTurret unused;
        struct NoChange final : ChestToolChange {
            void ChangeTool(int16_t) override { ADD_FAILURE(); }
        } changer;
        toolchest::Context c{tools, machine, settings, prompts, changer};
        toolchest::WorkingCopy copy = toolchest::LoadToolTable(tools, machine);
        if (k.tool > 0) {
            copy.xOffset[size_t(k.tool)] = k.x;
            copy.picture[size_t(k.tool)] = QLatin1String(k.picture);
        }
        toolchest::StoreToolTable(copy, c);
        EXPECT_EQ(tools.ToolCount, k.count) << k.what;
    }
    // With no tool defined at all the count stays as it was.
    ToolTable tools;
    tools.ToolCount = 5;
    MachineState machine;
    MachineSettings settings;
    ScriptedPrompts prompts;
    struct NoChange final : ChestToolChange {
        void ChangeTool(int16_t) override {}
    } changer;
    toolchest::Context c{tools, machine, settings, prompts, changer};
    toolchest::WorkingCopy copy = toolchest::LoadToolTable(tools, machine);
    toolchest::StoreToolTable(copy, c);
    EXPECT_EQ(tools.ToolCount, 5);
}

// Accept saves the setup file and reads it back: tools with gaps between them come back as they
// were, a tool defined by negative offsets alone among them.
TEST(ToolChest, SetupSavedAndReloadedWithGaps) {
    ToolingRig rig;
    frmToolChest w(rig.chest(), rig.chestServices());
    w.show();
    w.txtToolName[1]->clear(); // tool 2 blank
    w.txtRadius[1]->setText(QStringLiteral("0"));
    w.txtXOffset[1]->setText(QStringLiteral("0"));
    w.txtZOffset[1]->setText(QStringLiteral("0"));
    w.VScroll1->setValue(5);
    w.txtXOffset[2]->setText(QStringLiteral("-0.0125")); // tool 7
    w.txtZOffset[2]->setText(QStringLiteral("-1.5"));
    w.txtToolName[5]->setText(QStringLiteral("Boring Bar")); // tool 10
    w.chkToolUsed[5]->setChecked(true);
    QTest::mouseClick(w.optDefault[5], Qt::LeftButton);
    QTest::mouseClick(w.cmdAccept, Qt::LeftButton);
    EXPECT_EQ(rig.sys.Tools.ToolCount, 10);

    // A fresh table read from the file the chest saved.
    rig.sys.Tools = ToolTable();
    rig.setup.SetupKVP(QStringLiteral("L"), QStringLiteral("rx720lathe.kvs"), QString());
    const ToolTable& t = rig.sys.Tools;
    EXPECT_EQ(t.ToolCount, 10);
    EXPECT_EQ(t.DefaultTool, 10);
    EXPECT_TRUE(t.ToolName[2].isEmpty());
    EXPECT_EQ(t.XToolOffset[2], 0.0f);
    EXPECT_EQ(t.ToolName[3], QStringLiteral("Parting Tool 1/16 Wide"));
    EXPECT_EQ(t.XToolOffset[7], -0.0125f);
    EXPECT_EQ(t.ZToolOffset[7], -1.5f);
    EXPECT_EQ(t.ToolName[10], QStringLiteral("Boring Bar"));
}

// Write Tool Meta-Commands asks first, since it stores the table and may change the tool; then
// the old tool lines go and those of the used tools stand in tool order in the program head.
TEST(ToolChest, WritesTheUsedToolsIntoTheProgramHead) {
    ToolingRig rig;
    rig.box.setPlainText(QStringLiteral("/*  {UNITS}:  INCH\n"
                                        "/*  {TOOL}:  #9, Old, RADIUS = 0, X-OFFSET = 0, "
                                        "Z-OFFSET = 0\n"
                                        "G90\nM06 T2\nM2\n"));
    frmToolChest w(rig.chest(), rig.chestServices());
    w.show();
    w.chkToolUsed[4]->setChecked(true);
    w.txtToolName[4]->setText(QStringLiteral("Boring Bar"));
    w.txtXOffset[4]->setText(QStringLiteral("-0.25"));
    w.chkToolUsed[1]->setChecked(true);

    rig.prompts.answer(AnswerNo);
    QTest::mouseClick(w.cmdWriteToolsToProgram, Qt::LeftButton);
    EXPECT_EQ(rig.sys.Tools.ToolName[5], QString());
    EXPECT_TRUE(rig.box.toPlainText().contains(QStringLiteral("#9, Old")));

    QTest::mouseClick(w.cmdWriteToolsToProgram, Qt::LeftButton);
    EXPECT_EQ(rig.box.toPlainText(),
              QStringLiteral("/*  {UNITS}:  INCH\n"
                             "/*  {TOOL}:  #2, Left Hand Turning Tool, RADIUS = 0.015, "
                             "X-OFFSET = 0.005, Z-OFFSET = -0.125\n"
                             "/*  {TOOL}:  #5, Boring Bar, RADIUS = 0, X-OFFSET = -0.25, "
                             "Z-OFFSET = 0\n"
                             "G90\nM06 T2\nM2\n"));
    EXPECT_EQ(rig.sys.Tools.ToolName[5], QStringLiteral("Boring Bar"));
    EXPECT_TRUE(w.isVisible());
    // No setup save: the file still has four tools.
    EXPECT_FALSE(rig.setupText().contains(QStringLiteral("Boring Bar")));
}

TEST(ToolChest, EmptyProgramGetsTheToolLineAsItsWholeText) {
    ToolingRig rig;
    frmToolChest w(rig.chest(), rig.chestServices());
    w.show();
    w.chkToolUsed[2]->setChecked(true);
    QTest::mouseClick(w.cmdWriteToolsToProgram, Qt::LeftButton);
    EXPECT_EQ(rig.box.toPlainText(),
              QStringLiteral("/*  {TOOL}:  #3, Parting Tool 1/16 Wide, RADIUS = 0, "
                             "X-OFFSET = -0.01, Z-OFFSET = 0.25\n"));
}

// The picture's shape decides the tool type; the cut point is picked on the picture and lands in
// the shared table at once, and Cancel does not take it back.
TEST(ToolChest, PicturesAndCutPoints) {
    ToolingRig rig;
    QImage side(120, 40, QImage::Format_RGB32);
    side.fill(Qt::gray);
    const QString sidePath = rig.paths.dataFolder() + QStringLiteral("/side.gif");
    ASSERT_TRUE(side.save(sidePath, "PNG")); // the reader goes by content, not by name
    rig.sys.Tools.ToolPictureFilename[3] = sidePath;
    rig.sys.Tools.XCutPoint[3] = 0;
    rig.sys.Tools.YCutPoint[3] = 17;
    frmToolChest w(rig.chest(), rig.chestServices());
    w.show();
    QApplication::setActiveWindow(&w);
    w.txtToolName[2]->setFocus();
    EXPECT_EQ(w.shownTool(), 3);
    EXPECT_EQ(w.picTool->picture().size(), QSize(120, 40));
    EXPECT_EQ(w.workingCopy().rotation[3], 1);
    EXPECT_GT(w.picTool->width(), w.picTool->height());
    EXPECT_EQ(w.lblPicFilename->text(), sidePath.toUpper());

    // Clicking without Select CutPoint changes nothing.
    QTest::mouseClick(w.picTool, Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_EQ(rig.sys.Tools.XCutPoint[3], 0);

    QTest::mouseClick(w.cmdDefineCutPoint, Qt::LeftButton);
    EXPECT_EQ(rig.sys.Tools.XCutPoint[3], 2);
    EXPECT_EQ(rig.sys.Tools.YCutPoint[3], 2);
    EXPECT_TRUE(w.lblDefineMSG->isVisibleTo(&w));
    EXPECT_TRUE(w.picTool->markShown());
    QTest::mouseMove(w.picTool, QPoint(40, 12));
    QTest::mouseClick(w.picTool, Qt::LeftButton, {}, QPoint(40, 12));
    EXPECT_EQ(rig.sys.Tools.XCutPoint[3], 40);
    EXPECT_EQ(rig.sys.Tools.YCutPoint[3], 12);
    EXPECT_TRUE(w.picTool->markShown());
    EXPECT_EQ(w.picTool->markPixel(), QPoint(40, 12));
    EXPECT_FALSE(w.lblDefineMSG->isVisibleTo(&w));

    // Another tool shown ends the mark; the upright default picture stands.
    w.txtToolName[0]->setFocus();
    EXPECT_FALSE(w.picTool->markShown());
    EXPECT_EQ(w.workingCopy().rotation[1], 0);
    EXPECT_LT(w.picTool->width(), w.picTool->height());
    QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
    EXPECT_EQ(rig.sys.Tools.XCutPoint[3], 40);
}

// Associating a picture saves the setup file, so the operator is asked first.
TEST(ToolChest, AssociateImageFileAsksBeforeSaving) {
    ToolingRig rig;
    const QString bore = rig.paths.dataFolder() + QStringLiteral("/bore.gif");
    ASSERT_TRUE(QFile::copy(rig.paths.filePath(QStringLiteral("default.gif")), bore));
    const QString before = rig.sys.Tools.ToolPictureFilename[1];
    frmToolChest w(rig.chest(), rig.chestServices());
    w.show();
    rig.files.answer(bore);
    rig.prompts.answer(AnswerNo);
    QTest::mouseClick(w.cmdAssocFile, Qt::LeftButton);
    EXPECT_EQ(rig.sys.Tools.ToolPictureFilename[1], before);
    ASSERT_EQ(rig.files.requests.size(), 1u);
    EXPECT_EQ(rig.files.requests[0].filter, QStringLiteral(".GIF Files (*.gif)|*.gif"));

    rig.files.answer(bore);
    rig.prompts.answer(AnswerYes);
    QTest::mouseClick(w.cmdAssocFile, Qt::LeftButton);
    EXPECT_TRUE(rig.setupText().contains(QStringLiteral("tool picture filename =bore.gif")));
    EXPECT_EQ(w.lblPicFilename->text(), bore.toUpper());

    // A cancelled file dialog asks nothing.
    const size_t asked = rig.prompts.boxes.size();
    rig.files.answer(std::nullopt);
    QTest::mouseClick(w.cmdAssocFile, Qt::LeftButton);
    EXPECT_EQ(rig.prompts.boxes.size(), asked);
}

// The turret frame shows on a stepper-turret machine in Machine mode only.
TEST(ToolChest, TurretFrameOnlyOnAStepperTurretInMachineMode) {
    const struct {
        int16_t type, mode;
        int32_t station, lock;
        bool shown;
    } cases[] = {{1, 1, 1000, 0, true},
                 {1, 1, 0, 2400, true},
                 {1, 1, 0, 0, false},
                 {1, 0, 1000, 2400, false},
                 {2, 1, 1000, 2400, false}};
    for (const auto& k : cases) {
        ToolingRig rig;
        rig.sys.Settings.Axis3Type = k.type;
        rig.sys.Machine.MachineMode = k.mode;
        rig.sys.Settings.StepsPerToolStation = k.station;
        rig.sys.Settings.StepsReverseLock = k.lock;
        frmToolChest w(rig.chest(), rig.chestServices());
        EXPECT_EQ(w.fraAxis3ToolTurret->isVisibleTo(&w), k.shown);
    }
}

TEST(ToolChest, TurretCommandsOfAdvanceAndRevLock) {
    MachineSettings settings;
    MachineState machine;
    settings.Axis3Type = 1;
    machine.MachineMode = 1;
    settings.Axis3TurretUnrampedSpeed = 500;
    settings.Axis3TurretAccel = 20000;
    const struct {
        int32_t station, lock, speed;
        QStringList advance, revLock;
    } cases[] = {
        {1000,
         2400,
         10000,
         {"triple 500,10000,20000", "v10000", "m0,0,3400,0", "wait 20", "m0,0,-2640,0", "wait 20",
          "limits"},
         {"triple 500,10000,20000", "v10000", "m0,0,-2640,0", "wait 20", "limits"}},
        {-1000,
         2400,
         0,
         {"triple 500,0,20000", "v500", "m0,0,-3400,0", "wait 20", "m0,0,2640,0", "wait 20",
          "limits"},
         {"triple 500,0,20000", "v500", "m0,0,2640,0", "wait 20", "limits"}},
        {1000,
         0,
         100000,
         {"triple 500,100000,20000", "v500", "m0,0,1000,0", "wait 20", "limits"},
         {}},
        // No station direction: Rev Lock has no way to go.
        {0, 2400, 10000, {}, {}},
    };
    for (const auto& k : cases) {
        settings.StepsPerToolStation = k.station;
        settings.StepsReverseLock = k.lock;
        settings.Axis3TurretSpeed = k.speed;
        NotedTurret link;
        toolchest::TurretCommands turret(settings, machine, link);
        turret.Advance();
        EXPECT_EQ(link.sent, k.advance) << k.station << " " << k.lock;
        link.sent.clear();
        turret.RevLock();
        EXPECT_EQ(link.sent, k.revLock) << k.station << " " << k.lock;
    }
    machine.MachineMode = 0;
    settings.StepsPerToolStation = 1000;
    NotedTurret link;
    toolchest::TurretCommands turret(settings, machine, link);
    turret.Advance();
    turret.RevLock();
    EXPECT_TRUE(link.sent.isEmpty());
}

// Advance on the board simulator: the commands reach the board and the turret counter moves one
// station forward and back into the lock.
TEST(ToolChest, AdvanceMovesTheSimulatedTurret) {
    Board b;
    b.connect();
    b.settings.Axis3Type = 1;
    b.settings.StepsPerToolStation = 1000;
    b.settings.StepsReverseLock = 200;
    b.settings.Axis3TurretSpeed = 10000;
    BoardTurretLink link(b.link, b.machine, b.settings,
                         {b.board.commands(), &b.board.board(), &b.board.commands(),
                          b.board.startup(), b.clock, b.pump, b.prompts});
    toolchest::TurretCommands turret(b.settings, b.machine, link);
    turret.Advance();
    QStringList moves;
    for (const QString& c : b.sim.commandLog())
        if (c.startsWith(QLatin1Char('V')) || c.startsWith(QLatin1Char('M')))
            moves << c;
    // The board's log writes the command letters in upper case.
    EXPECT_EQ(moves, (QStringList{QStringLiteral("V10000"), QStringLiteral("M0,0,1200,0"),
                                  QStringLiteral("M0,0,-220,0")}));
    // Each move was waited for: the counters were polled after it.
    const QStringList& log = b.sim.commandLog();
    EXPECT_EQ(log.at(log.indexOf(QStringLiteral("M0,0,1200,0")) + 1), QStringLiteral("E"));
    EXPECT_EQ(log.last().left(1), QStringLiteral("F"));
    EXPECT_EQ(b.sim.counters()[2], 980);
}

// The chest window's Advance on the board simulator with a stepper turret of 400 steps a
// station, 40 steps of reverse lock and 300 steps a second; the first counter reply after the
// turn is spoilt (a wrong check byte, or another letter). Nobody is asked, and the turret ends
// back in its lock with the machine's own speed limits on the board, as without the fault.
TEST(ToolChest, AdvanceWithASpoiltCounterReplyAsksNothingAndLocksTheTurret) {
    using Fault = BoardSimulator::Fault;
    struct Outcome {
        QStringList log;
        int32_t turret = 0;
        QString limits;
        QStringList boxes;
    };
    // spoil: the command whose reply is spoilt (1 = the first), 0 for none.
    auto advance = [](Fault fault, int spoil) {
        ToolingRig rig;
        Board b;
        b.connect();
        for (MachineSettings* s : {&rig.sys.Settings, &b.settings}) {
            s->Axis3Type = 1;
            s->ToolsPerTurret = 4;
            s->StepsPerToolStation = 400;
            s->StepsReverseLock = 40;
            s->Axis3TurretSpeed = 300;
            s->Axis3TurretUnrampedSpeed = 300;
            s->Axis3TurretAccel = 10000;
            s->MaximumUnrampedSpeed = 1000;
            s->MaximumSpeed = 4000;
            s->AccelerationRate = 20000;
        }
        rig.sys.Machine.MachineMode = 1;
        b.prompts.answer(AnswerNo);
        BoardTurretLink link(b.link, b.machine, b.settings,
                             {b.board.commands(), &b.board.board(), &b.board.commands(),
                              b.board.startup(), b.clock, b.pump, b.prompts});
        frmToolChest w(rig.chest(), {{rig.screen, rig.setup, rig.statusBar},
                                     rig.editor,
                                     link,
                                     rig.files,
                                     rig.paths,
                                     rig.sys.FileAccessed});
        EXPECT_TRUE(w.fraAxis3ToolTurret->isVisibleTo(&w));
        if (spoil > 0)
            b.sim.faultOnce(fault, spoil);
        QTest::mouseClick(w.cmdAdvanceToolTurret, Qt::LeftButton);
        Outcome o;
        o.log = b.sim.commandLog();
        o.turret = b.sim.counters()[2];
        o.limits = b.sim.setUp('F');
        for (const auto& box : b.prompts.boxes)
            o.boxes << box.text;
        for (const auto& box : rig.prompts.boxes)
            o.boxes << box.text;
        return o;
    };
    const Outcome clean = advance(Fault::None, 0);
    EXPECT_EQ(clean.turret, 396);
    EXPECT_EQ(clean.limits, QStringLiteral("1000,4000,20000"));
    ASSERT_TRUE(clean.boxes.isEmpty()) << clean.boxes.join('|').toStdString();
    const qsizetype turn = clean.log.indexOf(QStringLiteral("M0,0,440,0"));
    ASSERT_GE(turn, 0) << clean.log.join(' ').toStdString();
    const qsizetype firstCount = clean.log.indexOf(QStringLiteral("E"), turn);
    ASSERT_GT(firstCount, turn);
    for (const Fault fault : {Fault::BadCheck, Fault::WrongLetter}) {
        SCOPED_TRACE(fault == Fault::BadCheck ? "check byte" : "letter");
        const Outcome got = advance(fault, int(firstCount + 1));
        EXPECT_TRUE(got.boxes.isEmpty()) << got.boxes.join('|').toStdString();
        EXPECT_TRUE(got.log.contains(QStringLiteral("M0,0,-44,0")))
            << got.log.join(' ').toStdString();
        EXPECT_EQ(got.turret, clean.turret);
        EXPECT_EQ(got.limits.toStdString(), clean.limits.toStdString());
    }
}

// ---- Touch-off ----

TEST(ToolOffsets, PositionMessageInTheUnitsOfTheMachine) {
    MachineSettings settings;
    MachineState machine;
    machine.mxpos = 1.25f;
    machine.mzpos = -3.2f;
    settings.Units = QStringLiteral("i");
    EXPECT_EQ(tooloffsets::positionMessage(QStringLiteral("X"), settings, machine),
              QStringLiteral("The X-Axis will be set to  1.2500 inches."));
    settings.Units = QStringLiteral("m");
    EXPECT_EQ(tooloffsets::positionMessage(QStringLiteral("Z"), settings, machine),
              QStringLiteral("The Z-Axis will be set to  -3.200 MM."));
}

// Only tool 1 while another tool is current; any tool while tool 1 is; numbers outside 1 to 99
// and texts that are no number do nothing.
TEST(ToolOffsets, TouchOffRules) {
    const struct {
        int16_t current;
        const char* axis;
        const char* typed;
        tooloffsets::Outcome outcome;
        int tool; // whose offset is set
        int16_t currentAfter;
    } cases[] = {
        {3, "X", "1", tooloffsets::Outcome::Stored, 1, 1},
        {3, "X", "2", tooloffsets::Outcome::Refused, 0, 3},
        {1, "Z", "7", tooloffsets::Outcome::Stored, 7, 1},
        {1, "X", "1.5", tooloffsets::Outcome::Stored, 2, 1},
        {1, "X", "0", tooloffsets::Outcome::Ignored, 0, 1},
        {1, "X", "-1", tooloffsets::Outcome::Ignored, 0, 1},
        {1, "X", "ab", tooloffsets::Outcome::Ignored, 0, 1},
        {1, "X", "", tooloffsets::Outcome::Ignored, 0, 1},
    };
    for (const auto& k : cases) {
        MachineSettings settings;
        ToolTable tools;
        tools.ToolName[1] = QStringLiteral("Right hand");
        MachineState machine;
        machine.CurrentTool = k.current;
        machine.mxpos = 0.75f;
        machine.mzpos = -0.5f;
        ScriptedPrompts prompts;
        RecordingStatusSink status;
        tooloffsets::Context c{settings, tools, machine, prompts, status};
        EXPECT_EQ(tooloffsets::TouchOff(QLatin1String(k.axis), QLatin1String(k.typed), c),
                  k.outcome)
            << k.current << " " << k.typed;
        EXPECT_EQ(machine.CurrentTool, k.currentAfter) << k.typed;
        for (int n = 1; n < ToolTable::kSize; ++n) {
            const bool set = n == k.tool;
            const bool x = QLatin1String(k.axis) == QLatin1String("X");
            EXPECT_EQ(tools.XToolOffset[size_t(n)], set && x ? 0.75f : 0.0f) << n;
            EXPECT_EQ(tools.ZToolOffset[size_t(n)], set && !x ? -0.5f : 0.0f) << n;
        }
        EXPECT_EQ(settings.ParametersChanged, k.outcome == tooloffsets::Outcome::Stored ? -1 : 0);
        if (k.outcome == tooloffsets::Outcome::Refused) {
            ASSERT_EQ(prompts.boxes.size(), 1u);
            EXPECT_EQ(prompts.boxes[0].text,
                      QStringLiteral("Tool #1 is not the currently selected tool.  All tool "
                                     "offsets must be relative to Tool #1.\r\n\r\nPlease touch "
                                     "off Tool #1 first, before setting any other tool "
                                     "offsets."));
            EXPECT_EQ(prompts.boxes[0].icon, MsgIcon::Information);
        } else {
            EXPECT_TRUE(prompts.boxes.empty());
        }
        if (k.current != 1 && k.outcome == tooloffsets::Outcome::Stored) {
            EXPECT_EQ(status.panelText(1), QStringLiteral("TOOL #1 RIGHT HAND"));
        }
    }
}

// The touch-off as the jog window does it: the axis moved on the board until the tool touches,
// the counters read, Ctrl+X opens the dialog and OK stores the position read.
TEST(ToolOffsets, TouchOffAgainstTheSimulatedBoard) {
    Board b;
    b.connect();
    b.settings.Units = QStringLiteral("I");
    b.board.commands().DriverSend(QStringLiteral("L1250,-400,0,0"), true);
    b.board.commands().DriverGet(QString(), QStringLiteral("L"), true, true);
    b.board.commands().ReadCounters();
    ASSERT_EQ(b.machine.mxpos, 1.25f);
    ToolTable tools;
    tools.ToolName[1] = QStringLiteral("Turning");
    b.machine.CurrentTool = 3;
    RecordingStatusSink status;
    frmSetToolOffsets w(QStringLiteral("X"), {b.settings, tools, b.machine, b.prompts, status});
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tool Offsets"));
    EXPECT_EQ(w.lblMsg->text(), QStringLiteral("The X-Axis will be set to  1.2500 inches."));
    EXPECT_EQ(w.txtToolNum->maxLength(), 2);
    shoot(w, "frmSetToolOffsets");

    // Tool 2 first is refused and the dialog stays.
    w.txtToolNum->setText(QStringLiteral("2"));
    QTest::mouseClick(w.cmdOK, Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(tools.XToolOffset[2], 0.0f);

    w.txtToolNum->setText(QStringLiteral("1"));
    QTest::mouseClick(w.cmdOK, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(tools.XToolOffset[1], 1.25f);
    EXPECT_EQ(b.machine.CurrentTool, 1);
    EXPECT_EQ(status.panelText(1), QStringLiteral("TOOL #1 TURNING"));
}

TEST(ToolOffsets, LauncherOpensModallyAndCancelChangesNothing) {
    MachineSettings settings;
    settings.Units = QStringLiteral("M");
    ToolTable tools;
    MachineState machine;
    machine.CurrentTool = 1;
    machine.mzpos = 2;
    ScriptedPrompts prompts;
    RecordingStatusSink status;
    QString shown;
    onModal<frmSetToolOffsets>([&](frmSetToolOffsets* w) {
        shown = w->lblMsg->text();
        QTest::mouseClick(w->cmdHelp, Qt::LeftButton);
        QTest::mouseClick(w->cmdCancel, Qt::LeftButton);
    });
    EXPECT_FALSE(
        ShowToolOffsets(QStringLiteral("Z"), {settings, tools, machine, prompts, status}, nullptr));
    EXPECT_EQ(shown, QStringLiteral("The Z-Axis will be set to  2.000 MM."));
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].title, QStringLiteral("Setting Tool Offsets"));
    EXPECT_TRUE(prompts.boxes[0].text.startsWith(
        QStringLiteral("To set tool offsets, start with Tool #1. \r\n\r\n")));
    EXPECT_EQ(tools.ZToolOffset[1], 0.0f);
}

// ---- The main window's menus reach the dialogs ----

TEST(ToolingLaunchers, WizardLaunchersHandTheOptionsDialogsOn) {
    ToolingRig rig;
    UnavailableDialogLaunchers none(rig.prompts);
    ToolingDialogLaunchers tooling(
        {rig.sys.Settings, rig.sys.Part, rig.sys.Tools, rig.sys.Machine, rig.sys.FileAccessed},
        {rig.editor, rig.setup, rig.screen, rig.changer, rig.turret, rig.statusBar, rig.prompts,
         rig.files, rig.paths},
        none, nullptr);
    WizardDialogLaunchers wizards(rig.sys.Settings, rig.sys.Part, rig.paths, rig.editor,
                                  rig.prompts, tooling, nullptr);
    QStringList opened;
    const auto closeNext = [&] {
        onModal<QDialog>([&](QDialog* w) {
            opened << w->objectName();
            w->reject();
        });
    };
    using D = DialogLaunchers::Dialog;
    for (D d : {D::MaterialSize, D::ToolStart, D::ToolChest}) {
        closeNext();
        wizards.show(d);
    }
    EXPECT_EQ(opened, (QStringList{QStringLiteral("frmBlankSize"), QStringLiteral("frmToolStart"),
                                   QStringLiteral("frmToolChest")}));
    EXPECT_TRUE(rig.prompts.boxes.empty());
}

} // namespace
