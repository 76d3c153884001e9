/*
 * Runs the main window's edit mode: the Edit menu and toolbar edit commands act on the editor, and
 * the mode switch toggles between the full-screen editor and the run layout. The mnuCncDisp check
 * mark is the mode itself, read back by cncEditMode, and only mnuCncDisp_Click changes it for
 * good. It then calls enterEditMode or leaveEditMode, which switch the edit commands, run items,
 * toolbar buttons and status labels on or off as opposite sets. Editor changes mark the program
 * unsaved, and some typed keys mark it untested. The caret line is read only after
 * completeEditorDocument.
 */
#include "mainwindow/forms/frmFindReplace.h"
#include "mainwindow/forms/frmMain.h"
#include "mainwindow/forms/MainScreen.h"

#include "mainwindow/EditorRules.h"
#include "settings/TextCodec.h"
#include "SystemState.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

namespace {
// Enabled by enterEditMode and disabled by leaveEditMode, always as one set.
constexpr std::array<const char*, 8> kEditCommands = {
    "mnuEditCut",  "mnuEditCopy",      "mnuEditPaste",   "mnuEditDelete",
    "mnuEditFind", "mnuEditFindAgain", "mnuEditReplace", "mnuEditUndo"};
// The reverse of kEditCommands: disabled while editing and enabled again on leaving.
constexpr std::array<const char*, 4> kRunItems = {"mnuRunAutoRun", "mnuRunCont", "mnuRunStep",
                                                  "mnuRunRetractLastMove"};
// The status value boxes and captions that the edit mode hides, the caret line box aside.
constexpr std::array<const char*, 11> kStatusLabels = {
    "lblModeStat", "lblMoveStat", "lblUnitStat", "lblRpmStat", "lblFeedRateStat", "lblIncAbsMode",
    "lblMove",     "lblUnit",     "lblSpindle",  "lblFeed",    "lblLineNum"};
} // namespace

void frmMain::connectEditCommands() {
    const auto on = [this](const char* name, auto command) {
        connect(findChild<QAction*>(QLatin1String(name)), &QAction::triggered, this, command);
    };
    on("mnuEditUndo", [this] {
        CncDisp->setFocus();
        completeEditor()->undo();
    });
    on("mnuEditCut", [this] { completeEditor()->cut(); });
    on("mnuEditCopy", [this] { completeEditor()->copy(); });
    on("mnuEditPaste", [this] { completeEditor()->paste(); });
    on("mnuEditDelete", [this] { completeEditor()->textCursor().removeSelectedText(); });
    on("mnuEditFind", [this] { mnuEditFind_Click(false); });
    on("mnuEditReplace", [this] { mnuEditFind_Click(true); });
    on("mnuEditFindAgain", [this] { findReplace_.FindAgain(); });
    on("mnuEditEnlargeFont", [this] { changeEditorFont(kEditorFontStep); });
    on("mnuEditReduceFont", [this] { changeEditorFont(-kEditorFontStep); });
    // Toolbar buttons 6, 7 and 8 run the same cut, copy and paste as the menu, and the mode switch
    // enables them only while editing.
    onToolbar(6, [this] { completeEditor()->cut(); });
    onToolbar(7, [this] { completeEditor()->copy(); });
    onToolbar(8, [this] { completeEditor()->paste(); });

    // The check mark is the mode: the switch sets it itself, after its own checks.
    QAction* mode = findChild<QAction*>(QStringLiteral("mnuCncDisp"));
    // Qt has already flipped the checkable action before triggered fires. This line flips it back,
    // and mnuCncDisp_Click flips it again only if it goes ahead. Unchecked, a click gives checked,
    // then unchecked, then checked; while a program runs the switch returns early, so the mark
    // stays unchecked.
    connect(mode, &QAction::triggered, this, [this, mode] {
        mode->setChecked(!mode->isChecked());
        mnuCncDisp_Click();
    });
    // These buttons do not toggle the action, so they call the switch directly.
    onToolbar(23, [this] { mnuCncDisp_Click(); });
    connect(cmdFullScreenEdit, &QToolButton::clicked, this, &frmMain::mnuCncDisp_Click);

    connect(CncDisp, &QPlainTextEdit::textChanged, this, &frmMain::editorTextChanged);
    connect(CncDisp->document(), &QTextDocument::contentsChanged, this,
            &frmMain::editorDocumentChanged);
    // The viewport gets the filter too, because mouse and drop events reach the viewport and not
    // the editor.
    CncDisp->installEventFilter(this);
    CncDisp->viewport()->installEventFilter(this);
    // The same 250 ms that leaveEditMode passes when it starts the timer.
    tmrEditZoom->setInterval(250);
}

bool frmMain::cncEditMode() const {
    return isControlChecked("mnuCncDisp");
}

void frmMain::editorTextChanged() {
    // Text set by code and edits made while a program runs leave the saved flag alone.
    if (!settingEditorText_ && !programRunning())
        state_.Program.ProgramSaved = false;
}

bool frmMain::editorKeyPress(QKeyEvent* event) {
    // Only Ctrl alone matches: Ctrl+Shift+E goes on to the editor.
    if (event->key() == Qt::Key_E && event->modifiers() == Qt::ControlModifier) {
        mnuCncDisp_Click();
        return true; // the editor never sees it
    }
    // Only keys that give exactly one CP1252 byte are checked. Arrows and other keys with no text
    // give an empty array and change nothing.
    const QByteArray typed = toCp1252(event->text());
    if (typed.size() == 1 && keyMarksProgramUntested(static_cast<unsigned char>(typed[0]))) {
        state_.Part.ProgramTested = 0;
        state_.Run.ProgramEnded = 0;
    }
    return false;
}

int32_t frmMain::GetCaretLineNumber() {
    completeEditorDocument();
    // Lines never wrap in the editor, so a text block is a line.
    return CncDisp->document()->findBlock(CncDisp->textCursor().selectionStart()).blockNumber() + 1;
}

void frmMain::updateCaretLine(bool showLineText) {
    const int32_t line = GetCaretLineNumber();
    state_.Run.CurrentLine = line;
    setLineStatCaption(QString::number(line));
    // The line text goes to panel 2 only on request, and the line number is always stored and
    // shown.
    if (showLineText)
        setPanelText(2, editModeLineText(line));
}

void frmMain::mnuEditFind_Click(bool replace) {
    if (!findWindow_)
        findWindow_ = new frmFindReplace(findReplace_, state_.Program, this);
    if (replace)
        findWindow_->allowReplace();
    findWindow_->showOverMainWindow();
}

void frmMain::changeEditorFont(double step) {
    QFont f = CncDisp->font();
    f.setPointSizeF(f.pointSizeF() + step);
    CncDisp->setFont(f);
    // The size as the font engine took it decides.
    const double size = CncDisp->font().pointSizeF();
    state_.Settings.CncDisplayFontSize = static_cast<float>(size);
    state_.Settings.ParametersChanged = -1;
    // The direction that moved is disabled once it reaches its limit, and the other direction is
    // enabled again.
    if (step > 0) {
        if (!canEnlargeEditorFont(size))
            setControlEnabled("mnuEditEnlargeFont", false);
        setControlEnabled("mnuEditReduceFont", true);
    } else {
        if (!canReduceEditorFont(size))
            setControlEnabled("mnuEditReduceFont", false);
        setControlEnabled("mnuEditEnlargeFont", true);
    }
}

void frmMain::mnuCncDisp_Click() {
    // While a program runs the mode is not changed, and neither is the check mark.
    if (programRunning())
        return;
    completeEditorDocument();
    QAction* mode = findChild<QAction*>(QStringLiteral("mnuCncDisp"));
    mode->setChecked(!mode->isChecked());
    // The counters-only view is closed first, so the edit layout does not start from it.
    if (isControlChecked("mnuFullScreenCount"))
        closeCountersForEditMode();
    if (mode->isChecked())
        enterEditMode();
    else
        leaveEditMode();
    CncDisp->setFocus();
    ArrangeMainWindow();
}

void frmMain::closeCountersForEditMode() {
    // Undoes the counters-only view: graphics mode 0, the line box and the four output buttons
    // shown, and its check mark cleared.
    state_.Machine.GraphicsMode = 0;
    setCountersOnlyVisible(false);
    findChild<QWidget*>(QStringLiteral("lblLineStat"))->show();
    for (const char* name : {"cmdSpindleCtrl", "cmdCoolantCtrl", "cmdVacuumCtrl", "cmdAux1Ctrl"})
        findChild<QWidget*>(QLatin1String(name))->show();
    findChild<QAction*>(QStringLiteral("mnuFullScreenCount"))->setChecked(false);
}

void frmMain::enterEditMode() {
    FullScreenEditLayout = true;
    for (int i : {6, 7, 8})
        setToolbarButtonEnabled(i, true);
    for (int i : {15, 16, 17})
        setToolbarButtonEnabled(i, false);
    for (const char* name : kEditCommands)
        setControlEnabled(name, true);
    // The font items follow the limits at the current size, not simply enabled.
    const double size = CncDisp->font().pointSizeF();
    setControlEnabled("mnuEditEnlargeFont", canEnlargeEditorFont(size));
    setControlEnabled("mnuEditReduceFont", canReduceEditorFont(size));
    Picture1->hide();
    CncDisp->raise(); // over the status boxes that stay in their places
    for (const char* name : kRunItems)
        setControlEnabled(name, false);
    findChild<QWidget*>(QStringLiteral("lblLineStat"))->hide();
    for (const char* name : kStatusLabels)
        findChild<QWidget*>(QLatin1String(name))->hide();
    setPanelText(2, QStringLiteral("STATUS: CNC Edit Mode Enabled"));
}

void frmMain::leaveEditMode() {
    ProgramText& p = state_.Program;
    const QString caption = lblGcodeFile->text();
    const auto untitled = [](const QString& name) {
        return name.isEmpty() || name == QLatin1String("<UNTITLED>");
    };
    // A program with no name counts as unsaved whenever the editor holds text, whatever its saved
    // flag said.
    if ((untitled(p.ProgramTitle) || untitled(caption)) && !editorText().isEmpty())
        p.ProgramSaved = false;
    FullScreenEditLayout = false;
    for (int i : {6, 7, 8})
        setToolbarButtonEnabled(i, false);
    for (int i : {15, 16, 17})
        setToolbarButtonEnabled(i, true);
    for (const char* name : kEditCommands)
        setControlEnabled(name, false);
    setControlEnabled("mnuEditEnlargeFont", false);
    setControlEnabled("mnuEditReduceFont", false);
    Picture1->show();
    findChild<QWidget*>(QStringLiteral("lblLineStat"))->show();
    for (const char* name : kRunItems)
        setControlEnabled(name, true);
    // While it runs, a click into the picture is not taken as a zoom.
    tmrEditZoom->start(250);
    mainScreen_->views().startEditZoomGuard();
    for (const char* name : kStatusLabels)
        findChild<QWidget*>(QLatin1String(name))->show();
    p.LineEdited = 0;
    const QString title = p.ProgramTitle.toUpper();
    QString shown = caption;
    // An upper-cased title wins over the caption unless it is empty or AUTORUN.TMP. "part1.nc"
    // shows and stores "PART1.NC"; with "autorun.tmp" the caption is kept and also becomes the
    // title.
    if (title != QLatin1String("AUTORUN.TMP") && !title.isEmpty())
        shown = title;
    setProgramLabel(shown);
    p.ProgramTitle = shown;
    setPanelText(2, QStringLiteral("STATUS: Idle"));
    lock_.UnlockUserInterface();
}

frmFindReplace* frmMain::findReplaceWindow() const {
    return findWindow_;
}
