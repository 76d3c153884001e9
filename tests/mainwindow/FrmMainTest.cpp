/*
 * Tests the main window through MainWindowRig: its named controls and menus, its start-up with and
 * without a board, its first state, the toolbar, the interface lock, loading a program from the
 * command line, the full-screen counters layout, where the window is placed, a missing file, a
 * hidden log switch and the encoder board. Each test builds its own rig, and the message boxes the
 * window shows are kept in `prompts.boxes`, so a test can count and read them. A rig built with
 * `false` is started only when the test calls `startWindow`, which lets the test set the state or
 * queue answers first. The placement test builds `frmMain` from its parts instead, so that one
 * settings store outlives a first window and is read by a second.
 */
#include "mainwindow/forms/frmMain.h"
#include "MainWindowRig.h"
#include "platform/AppPaths.h"
#include "settings/ErrorReporter.h"
#include "SystemState.h"
#include "TempHome.h"
#include "TestDoubles.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

namespace {
// The main window after its start-up.
using Window = MainWindowRig;
} // namespace

// Every widget and action is looked up by its object name; a missing or renamed one comes back
// null, and the failure message gives its name.
TEST(frmMain, HasEveryNamedControl) {
    Window win;
    const char* widgets[] = {"Toolbar1",
                             "optGraphicsMode",
                             "optMachineMode",
                             "optMachandGraphMode",
                             "Picture1",
                             "Label1",
                             "lblCounterX",
                             "Label3",
                             "lblCounterZ",
                             "Frame1",
                             "Label5",
                             "lblGcodeFile",
                             "Label6",
                             "Label8",
                             "Frame2",
                             "buttonblocker",
                             "buttonframe",
                             "cmdSpindleCtrl",
                             "cmdCoolantCtrl",
                             "cmdVacuumCtrl",
                             "cmdAux1Ctrl",
                             "cmdAux2Ctrl",
                             "cmdChuckCtrl",
                             "cmdAux3Ctrl",
                             "cmdAux4Ctrl",
                             "hscrlOutputs",
                             "lblLineNum",
                             "lblIncAbsMode",
                             "lblMove",
                             "lblUnit",
                             "lblSpindle",
                             "lblFeed",
                             "lblLoopCtr",
                             "lblLineStat",
                             "lblModeStat",
                             "lblMoveStat",
                             "lblUnitStat",
                             "lblRpmStat",
                             "lblFeedRateStat",
                             "lblLoopStat",
                             "cmdFullScreenEdit",
                             "CncDisp",
                             "ProgressBar1",
                             "sbStatusBar",
                             "MachPerf",
                             "mnufile",
                             "mnuEdit",
                             "mnuView",
                             "mnuRun",
                             "mnuControl",
                             "mnuWizards",
                             "mnuOptions",
                             "mnuHelp"};
    // EXPECT rather than ASSERT, so a single run lists every missing name instead of stopping at
    // the first.
    for (const char* name : widgets)
        EXPECT_NE(win.widget(name), nullptr) << name;
    const char* actions[] = {"mnuFileNew",          "mnuFileOpen",
                             "mnuFileClose",        "mnuFileSave",
                             "mnuFileSaveAs",       "mnuFileImportDXF",
                             "mnuFilePrint",        "mnuFileMRU",
                             "mnuFileClearHistory", "mnuMRUDivider",
                             "mnuFileExit",         "mnuEditUndo",
                             "mnuEditCut",          "mnuEditCopy",
                             "mnuEditPaste",        "mnuEditDelete",
                             "mnuEditFind",         "mnuEditFindAgain",
                             "mnuEditReplace",      "mnuEditEnlargeFont",
                             "mnuEditReduceFont",   "mnuCncDisp",
                             "mnuFullScreenCount",  "mnuViewStatusBar",
                             "mnuViewTrackTool",    "mnuViewGrid",
                             "mnuViewThinLines",    "mnuViewArrows",
                             "mnuViewRedrawScrn",   "mnuViewRestoreScrn",
                             "mnuRunAutoRun",       "mnuRunStep",
                             "mnuRunCont",          "mnuRunRetractLastMove",
                             "mnuRunInterCmd",      "mnuRunFromFirstLine",
                             "mnuRunCheckSyntax",   "mnuCtrlJog",
                             "cmdMoveTool",         "mnuCtrlInitStrtPos",
                             "mnuCtrlSetNewPos",    "mnuCtrlRetToStrt",
                             "mnuCtrlHomeLmts",     "mnuCtrlRepoFrmLmts",
                             "mnuCtrlReproLmts",    "mnuCtrlDiag",
                             "mnuCtrlDRO",          "mnuToolsTapering",
                             "mnuToolsThreading",   "mnuToolsSpeedsFeeds",
                             "mnuOptMachParam",     "mnuOptBlankSize",
                             "mnuToolsStrtPos",     "mnuToolsToolGeom",
                             "mnuHelpContents",     "mnuHelpSearch",
                             "mnuHelpAbout"};
    for (const char* name : actions)
        EXPECT_NE(win.action(name), nullptr) << name;
    // ASSERT, because the lines below use place 3 through the pointer this returns.
    for (int i = 1; i <= 9; ++i)
        ASSERT_NE(win.w.recentFileItem(i), nullptr);
    EXPECT_EQ(win.w.recentFileItem(3)->text(), ""); // an empty place has no caption
    // Besides having no caption, the empty place is not shown.
    EXPECT_FALSE(win.w.recentFileItem(3)->isVisible());

    // Compared in order, ampersands included, so a top-level menu that is reordered, renamed or
    // added fails here.
    const QStringList titles = {"&File",    "&Edit",    "&View",    "&Run",
                                "&Control", "&Wizards", "&Options", "&Help"};
    QStringList shown;
    for (QAction* a : win.w.menuBar()->actions())
        shown << a->text();
    EXPECT_EQ(shown, titles);
    // The shortcut is part of the caption text, padded with spaces, so the spaces must match
    // exactly.
    EXPECT_EQ(win.action("mnuEditCut")->text(), "Cut                Ctrl+X");
    // F5 is bound on the action itself, not only written in a caption.
    EXPECT_EQ(win.action("mnuRunAutoRun")->shortcut(), QKeySequence(Qt::Key_F5));
}

// Built unstarted so the device dialog's answers can be queued. The answers are used in order:
// Retry fails again with no board, then Continue Offline ends the asking.
TEST(frmMain, WithNoBoardTheStartUpAsksOnceAndGoesOnOffline) {
    MainWindowRig win(false);
    win.devices.dialog.choices = {1, 2}; // Retry, then Continue Offline
    win.startWindow();
    // Two showings, one for each answer queued; a third would mean Continue Offline did not end
    // the loop.
    EXPECT_EQ(win.devices.dialog.shown, 2);
    EXPECT_EQ(win.state.Machine.ControllerOnline, 0);
    EXPECT_EQ(win.state.Link.RX720InUse, 0);
    EXPECT_EQ(win.state.Link.OfflineChoice, 2);
    // Going offline through the device dialog adds no message box.
    EXPECT_TRUE(win.prompts.boxes.empty());
}

TEST(frmMain, TheStartUpOpensTheSerialSpindleDriveOfTheSettings) {
    MainWindowRig win(false);
    win.state.Settings.SerialSpindleControl = 1; // the Sorvex drive, on a port that is not there
    win.state.Settings.SpindleControlComPort = 3;
    win.startWindow();
    // The drive's own link tried the port and told the operator why it could not open it.
    ASSERT_EQ(win.prompts.boxes.size(), 1u);
    // Only the start of the text, with its error number, is fixed.
    EXPECT_TRUE(win.prompts.boxes[0].text.startsWith("svInitComm Error #8002"));
    // The failed open leaves the drive's link marked offline.
    EXPECT_EQ(win.state.SpindleLink.SorvexOnline, 0);
}

TEST(frmMain, StartState) {
    Window win;
    // Panel 2 of the status bar holds the status text.
    EXPECT_EQ(win.w.statusPanelText(2), "STATUS: Idle");
    EXPECT_EQ(win.w.programLabelCaption(), "<UNTITLED>");
    EXPECT_TRUE(win.state.Program.ProgramSaved);
    EXPECT_EQ(win.state.App.StartingUp, 0);
    // Used without a null check; HasEveryNamedControl is the test that proves it exists.
    auto* editor = win.w.findChild<QPlainTextEdit*>("CncDisp");
    EXPECT_EQ(editor->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_TRUE(editor->isEnabled());
    EXPECT_TRUE(win.action("mnuViewStatusBar")->isChecked());
    EXPECT_TRUE(win.action("mnuRunFromFirstLine")->isChecked());
    EXPECT_TRUE(win.action("mnuRunCheckSyntax")->isChecked());
    EXPECT_FALSE(win.action("mnuEditCut")->isEnabled());
    EXPECT_FALSE(win.action("mnuViewArrows")->isEnabled());
    // isVisibleTo asks whether the bar would show along with the window, whether or not the window
    // is on the screen.
    EXPECT_FALSE(win.widget("ProgressBar1")->isVisibleTo(&win.w));
    EXPECT_EQ(win.widget("cmdChuckCtrl")->toolTip(), "Chuck is OPEN");
    EXPECT_EQ(win.w.findChild<QStatusBar*>("sbStatusBar")->findChildren<QLabel*>().size(), 4);
    // What the start-up gave the window itself.
    EXPECT_EQ(win.w.windowTitle(), "Corvane Pro 2014 - Version 1.0.000");
    EXPECT_TRUE(win.w.isVisible());
    EXPECT_FALSE(win.widget("MachPerf")->isVisible());
    EXPECT_EQ(win.w.toolbarButton(15)->toolTip(), "Start Execution");
    // The marker can follow the RX720 of the settings.
    EXPECT_TRUE(win.action("mnuViewTrackTool")->isVisible());
    const auto panels = win.w.findChild<QStatusBar*>("sbStatusBar")->findChildren<QLabel*>();
    // Of the four status bar labels, exactly two carry a picture.
    EXPECT_EQ(std::count_if(panels.begin(), panels.end(),
                            [](QLabel* l) { return !l->pixmap().isNull(); }),
              2);
}

// Entries 1 to 25 are looked up by index: those in `separators` must be separators and all the
// others must not; a null at 26 proves there are exactly 25.
TEST(frmMain, ToolbarHasTwentyFiveButtonsWithZoomAndPanPressedStates) {
    Window win;
    const int separators[] = {5, 9, 14, 19, 22, 24};
    for (int i = 1; i <= 25; ++i) {
        QAction* b = win.w.toolbarButton(i);
        ASSERT_NE(b, nullptr) << i;
        const bool sep =
            std::find(std::begin(separators), std::end(separators), i) != std::end(separators);
        EXPECT_EQ(b->isSeparator(), sep) << i;
    }
    EXPECT_EQ(win.w.toolbarButton(15)->toolTip(), "Start Execution");
    EXPECT_EQ(win.w.toolbarButton(17)->toolTip(), "Step-Run");
    EXPECT_EQ(win.w.toolbarButton(25)->toolTip(), "Help");
    EXPECT_EQ(win.w.toolbarButton(26), nullptr);
    // Zoom and pan act as an exclusive pair: zoom is checked at the start, and triggering either
    // one unchecks the other.
    QAction* zoom = win.w.toolbarButton(12);
    QAction* pan = win.w.toolbarButton(13);
    EXPECT_TRUE(zoom->isChecked());
    pan->trigger();
    EXPECT_TRUE(pan->isChecked());
    EXPECT_FALSE(zoom->isChecked());
    zoom->trigger();
    EXPECT_TRUE(zoom->isChecked());
    EXPECT_FALSE(pan->isChecked());
}

TEST(frmMain, LockAndUnlockReachTheWidgets) {
    Window win;
    // With a plug-in card the file label and the toolbar stay usable.
    win.state.Settings.CardType = QStringLiteral("strobel");
    // The lock reaches the editor, the output buttons and the Run menu's title action, and
    // disabling that action disables the whole menu.
    win.w.interfaceLock().LockUserInterface();
    EXPECT_FALSE(win.widget("CncDisp")->isEnabled());
    EXPECT_FALSE(win.widget("cmdAux4Ctrl")->isEnabled());
    EXPECT_FALSE(win.w.findChild<QMenu*>("mnuRun")->menuAction()->isEnabled());
    EXPECT_TRUE(win.widget("lblGcodeFile")->isEnabled());
    EXPECT_TRUE(win.widget("Toolbar1")->isEnabled());
    win.w.interfaceLock().UnlockUserInterface();
    EXPECT_TRUE(win.widget("CncDisp")->isEnabled());
    EXPECT_TRUE(win.w.findChild<QMenu*>("mnuRun")->menuAction()->isEnabled());
}

TEST(frmMain, LoadsTheCommandLineProgramIntoEditorAndLineList) {
    Window win(false);
    const QString path = win.home.file("part1.cnc");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first line, "2", does not reach the editor text, and the lone LF after "G01 Z-1" comes
    // back as CR LF.
    f.write("2\r\nG00 X1\r\nG01 Z-1\nM02\r\n");
    f.close();
    // Set to false so that only the load can make it true again.
    win.state.Program.ProgramSaved = false;
    // The path is quoted as a command line would give it.
    win.startWindow(QLatin1Char('"') + path + QLatin1Char('"'));
    EXPECT_TRUE(win.state.Program.ProgramSaved);
    ProgramHost& host = win.w;
    EXPECT_EQ(host.editorText(), "G00 X1\r\nG01 Z-1\r\nM02\r\n");
    EXPECT_EQ(win.state.Program.ProgramLineCount, 3);
    EXPECT_EQ(win.state.Program.ProgramPath, path);
    // The caption is the short name in upper case.
    EXPECT_EQ(win.w.programLabelCaption(), "PART1.CNC");
    EXPECT_EQ(win.widget("lblGcodeFile")->toolTip(), "PART1.CNC");
    EXPECT_TRUE(win.widget("CncDisp")->isEnabled());
    EXPECT_EQ(win.w.statusPanelText(2), "STATUS: Idle");

    win.w.setEditorSelectionStart(9); // start of line 2 in CR LF positions
    EXPECT_EQ(win.w.editorSelectionStart(), 9);

    host.setEditorText(QStringLiteral("G00\r\nM30\r\n"));
    // SmartSave writes the editor text to ProgramPath byte for byte; the program lines are indexed
    // so that index 2 holds the second line.
    host.SmartSave(0);
    QFile back(path);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), "G00\r\nM30\r\n");
    EXPECT_EQ(win.state.Program.ProgramLines[2], "M30");
}

TEST(frmMain, FullScreenCountersAndBack) {
    Window win;
    win.w.resize(900, 700);
    // Shown and given its events so that the widgets get real sizes before the widths are
    // compared.
    win.w.show();
    QCoreApplication::processEvents();
    // A reference to the state field, so it follows every change: full screen sets graphics mode
    // to 0, and going back restores the 1 it had.
    const int16_t& graphics = win.state.Machine.GraphicsMode;
    win.state.Machine.GraphicsMode = 1;
    win.action("mnuFullScreenCount")->trigger();
    EXPECT_EQ(win.w.layoutMode(), LayoutMode::FullScreenCounters);
    EXPECT_EQ(win.w.statusPanelText(2), "STATUS: Full Screen Counters");
    EXPECT_EQ(graphics, 0);
    EXPECT_FALSE(win.widget("CncDisp")->isVisibleTo(&win.w));
    EXPECT_FALSE(win.widget("Frame2")->isVisibleTo(&win.w));
    EXPECT_FALSE(win.w.toolbarButton(16)->isEnabled());
    const int clientWidth = win.widget("frmMainClient")->width();
    // The X counter takes 72% of the client width, but no more than the client width less 20; for
    // an 800-pixel client that is min(576, 780) = 576.
    EXPECT_NEAR(win.widget("lblCounterX")->width(),
                std::min(0.72 * clientWidth, clientWidth - 20.0), 1.0);

    win.action("mnuFullScreenCount")->trigger();
    EXPECT_EQ(win.w.layoutMode(), LayoutMode::Normal);
    EXPECT_EQ(graphics, 1);
    EXPECT_TRUE(win.widget("CncDisp")->isVisibleTo(&win.w));
    EXPECT_TRUE(win.w.toolbarButton(16)->isEnabled());
    EXPECT_EQ(win.w.statusPanelText(2), "STATUS: Idle");

    // Triggering the checked status bar action hides the status bar.
    win.action("mnuViewStatusBar")->trigger();
    EXPECT_FALSE(win.widget("sbStatusBar")->isVisibleTo(&win.w));
}

TEST(frmMain, PlacementIsStoredAtCloseAndRestoredInsideTheScreen) {
    TempHome home;
    SystemState state;
    const AppPaths paths{home.path(), {}};
    QSettings store{home.file("placement.ini"), QSettings::IniFormat};
    ScriptedPrompts prompts;
    ErrorReporter errors{state.FileAccessed, prompts};
    ScriptedFileDialog dialog;
    NoBoardDevices devices{state.Settings, state.Link};
    {
        frmMain w{
            state, paths, store, errors, prompts, dialog, devices.as<frmMain::MachineDevices>()};
        RunStartup(w, paths);
        QCoreApplication::processEvents();
        // close() returns true when the close was accepted.
        EXPECT_TRUE(w.close());
        EXPECT_FALSE(w.mblnUnloading); // the unload has ended
    }
    // Pixels to 1440ths of an inch: at 96 dots per inch, tx is 15.
    const double tx = 1440.0 / QGuiApplication::primaryScreen()->logicalDotsPerInchX();
    EXPECT_TRUE(store.contains("Top"));
    EXPECT_EQ(store.value("State").toInt(), 0);
    EXPECT_GE(store.value("Width").toInt(), 632);

    // A place partly off the screen and below the minimum size comes back inside and larger.
    store.setValue("Left", -3000);
    store.setValue("Top", -1500);
    // 300 by 200 pixels in the stored units, for example 4500 by 3000 at 96 dots per inch, which
    // is below the minimum size.
    store.setValue("Width", qRound(300 * tx));
    store.setValue("Height", qRound(200 * tx));
    frmMain w{state, paths, store, errors, prompts, dialog, devices.as<frmMain::MachineDevices>()};
    RunStartup(w, paths);
    // The start-up shows the window: the outer size, frame included, is what is held.
    const QRect outer = w.frameGeometry();
    EXPECT_GE(outer.x(), 0);
    EXPECT_GE(outer.y(), 0);
    EXPECT_GE(outer.width(), 632);
    EXPECT_GE(outer.height(), 500);
    // minimumWidth counts only the client area; adding the frame's extra width gives the 632 outer
    // minimum.
    EXPECT_EQ(w.minimumWidth() + outer.width() - w.width(), 632);
}

TEST(frmMain, MissingCommandLineFileIsReportedAndChangesNothing) {
    Window win;
    win.w.setEditorText(QStringLiteral("G00 X1\r\n"));
    const QString missing = win.home.file("gone.cnc");
    // A nonzero return means the open failed.
    EXPECT_NE(win.w.openProgramFile(missing), 0);
    ASSERT_EQ(win.prompts.boxes.size(), 1u);
    // One box, naming the full path; the editor, caption, path and short name that follow must all
    // be unchanged.
    EXPECT_EQ(win.prompts.boxes[0].text, "File not found: " + missing);
    EXPECT_EQ(win.w.editorText(), "G00 X1\r\n");
    EXPECT_EQ(win.w.programLabelCaption(), "<UNTITLED>");
    EXPECT_TRUE(win.state.Program.ProgramPath.isEmpty());
    EXPECT_TRUE(win.state.Program.ShortFileName.isEmpty());
    EXPECT_TRUE(win.widget("CncDisp")->isEnabled());
}

// Z held with Ctrl, Alt and Shift while the window is clicked switches the controller's log on
// and asks for the log window; a plain click changes nothing.
TEST(frmMain, ClickWithCtrlAltShiftAndALetterHeldSwitchesItsLogOn) {
    Window win;
    int shown = 0;
    // The callback only counts the requests for the log window.
    win.w.setCommLogWindow([&shown] { ++shown; });
    const Qt::KeyboardModifiers all = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    // All three modifiers held but no letter: this click must leave the log off.
    QMouseEvent plain(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                      Qt::LeftButton, all);
    QApplication::sendEvent(&win.w, &plain);
    EXPECT_EQ(win.w.controllerLink().CommLogController, 0);

    // Z is pressed before the click and released after it, so it is held while the click arrives.
    QTest::keyPress(&win.w, Qt::Key_Z, all);
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                      Qt::LeftButton, all);
    QApplication::sendEvent(&win.w, &click);
    QTest::keyRelease(&win.w, Qt::Key_Z, all);
    EXPECT_EQ(win.w.controllerLink().CommLogController, 1);
    // Only the controller's log is switched on; the spindle drive's and the driver's logs stay
    // off.
    EXPECT_EQ(win.w.spindleDriveLink().CommLogSpindle, 0);
    EXPECT_EQ(win.w.controllerLink().CommLogDriver, 0);
    EXPECT_EQ(shown, 1);
}

// Both the start-up and a running program reach the window's encoder board: a board that does
// not answer at the configured address is reported once per call and the readout disabled, one
// that answers gets both counters.
TEST(frmMain, SyncCanvellGoesToTheWindowsEncoderBoard) {
    Window win;
    win.state.Settings.CardType = QStringLiteral("strobel");
    // 16 above the rig board's address, where nothing answers; 784 in the text below is this
    // address.
    win.state.Settings.CanvellAddress = static_cast<int16_t>(win.encoderBoard.address + 16);
    // The same call reached through two base classes, the start-up and the run controls; each
    // reports the missing board, which gives two boxes.
    static_cast<MainWindowStartup&>(win.w).SyncCanvell();
    static_cast<RunControls&>(win.w).SyncCanvell();
    ASSERT_EQ(win.prompts.boxes.size(), 2u);
    EXPECT_EQ(win.prompts.boxes[1].text,
              QStringLiteral("Canvell encoder board not found at address  784"));
    // With no board found, the DRO menu item is disabled.
    EXPECT_FALSE(win.action("mnuCtrlDRO")->isEnabled());

    win.state.Settings.CanvellAddress = win.encoderBoard.address;
    // Cleared so that only the calls of the next sync are compared: a check, then one position set
    // for each counter.
    win.encoderBoard.calls.clear();
    static_cast<MainWindowStartup&>(win.w).SyncCanvell();
    EXPECT_EQ(win.encoderBoard.calls, (std::vector<std::string>{"trChk", "trSetPos", "trSetPos"}));
    // A board that answers adds no box.
    EXPECT_EQ(win.prompts.boxes.size(), 2u);
}
