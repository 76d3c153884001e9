#include "mainwindow/forms/frmMain.h"
#include "mainwindow/forms/EditorDocumentBuilder.h"
#include "mainwindow/forms/frmFindReplace.h"
#include "mainwindow/forms/frmMainHelp.h"
#include "mainwindow/forms/frmMainJog.h"
#include "mainwindow/forms/MainScreen.h"

#include "engine/RunEngine.h"
#include "links/BoardGuard.h"

#include "platform/AppInfo.h"
#include "platform/AppPaths.h"
#include "platform/forms/WindowSystemClose.h"
#include "settings/ErrorReporter.h"
#include "SystemState.h"

#include <algorithm>
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {
QRect toRect(const Box& b) {
    return QRect(qRound(b.left), qRound(b.top), qRound(b.width), qRound(b.height));
}

// A box measured in twips inside a frame, as pixels.
QRect fromTwips(const Box& b, double tx, double ty) {
    return toRect({b.left / tx, b.top / ty, b.width / tx, b.height / ty});
}

void setPointSize(QWidget* w, double points) {
    if (points <= 0)
        return;
    QFont f = w->font();
    f.setPointSizeF(points);
    w->setFont(f);
}

constexpr std::array<const char*, 10> kEditMenuItems = {
    "mnuEditCut",         "mnuEditCopy",      "mnuEditPaste",   "mnuEditDelete",
    "mnuEditFind",        "mnuEditFindAgain", "mnuEditReplace", "mnuEditUndo",
    "mnuEditEnlargeFont", "mnuEditReduceFont"};

bool inSourceSafeFolder(const AppPaths& paths) {
    return paths.dataFolder().contains(QLatin1String("sourcesafe"), Qt::CaseInsensitive);
}
} // namespace

ControllerLink& frmMain::controllerLink() {
    return state_.Link;
}
SpindleDriveLink& frmMain::spindleDriveLink() {
    return state_.SpindleLink;
}

frmMain::frmMain(SystemState& state, const AppPaths& paths, QSettings& placementStore,
                 ErrorReporter& errors, OperatorPrompts& prompts, FileDialog& fileDialog,
                 MachineDevices devices, QWidget* parent)
    : QMainWindow(parent), state_(state), paths_(paths), errors_(errors),
      lock_(*this, state.App, state.Program, state.Settings),
      loader_(state.Program, state.Part, state.Settings, state.Machine, state.Run,
              state.FileAccessed, *this, *this, lock_, meta_, *this, prompts, errors),
      placement_(placementStore), prompts_(prompts), unavailable_(prompts),
      recent_(state.Program, *this,
              paths.filePath(QString::fromLatin1(RecentFilesList::kFileName))),
      files_(state.Program, state.Tools, state.Machine, state.Run, state.FileAccessed, paths, *this,
             *this, loader_, recent_, prompts, fileDialog, unavailable_, errors),
      findReplace_(state.Program, editorSearch_, prompts, *this),
      clock_(devices.clock ? *devices.clock : steadyClock_), devices_(devices) {
    meta_.target = &noMetaCommands_;
    documentBuilder_ = std::make_unique<EditorDocumentBuilder>([this] { takeBuiltDocument(); });
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QString::fromLatin1(kAppTitle));
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("frmMainClient"));
    setCentralWidget(client_);

    buildMenus();
    buildToolbar();
    buildControls();
    editorSearch_.setEditor(CncDisp, [this] { completeEditorDocument(); });
    connectFileCommands();
    connectEditCommands();
    connectViewCommands();
    buildEngine();
    buildShutdown();
    connectRunCommands();
    connectHelpCommands();
    connectModeCommands();
    connectHomingCommands();
    files_.setMessageTexts(state.Messages);
    layout_ = designLayout(twipsX(), twipsY());
    // The toolbar is as wide as its buttons need, at least as wide as designed.
    layout_.Toolbar1.width =
        std::max(layout_.Toolbar1.width, static_cast<double>(Toolbar1->sizeHint().width()));
    // The mode options were measured for a narrower face than this system's: each is as wide
    // as its mark and caption need, at least as wide as designed; the next follows it.
    for (auto [box, option] : {std::pair{&layout_.optGraphicsMode, optGraphicsMode},
                               std::pair{&layout_.optMachineMode, optMachineMode},
                               std::pair{&layout_.optMachandGraphMode, optMachandGraphMode}})
        box->width = std::max(box->width, static_cast<double>(option->sizeHint().width()));
    applyLayout();
    // The rest of the window's start (placement, the first drawing, the first program) is the
    // start-up sequence's, which runs once the window is built.

    client_->installEventFilter(this);
    hscrlOutputs->installEventFilter(this);
    for (int i = 1; i <= 25; ++i)
        toolbarWanted_[static_cast<size_t>(i)] =
            toolbarButtons_[static_cast<size_t>(i)]->isEnabled();
    // The menu commands that an operation under way refuses, shown disabled while it lasts:
    // those with keys of their own, which the interface lock's closed menus do not hold, and
    // every Edit menu entry, since the edit mode leaves the Edit menu open under the lock.
    for (const char* name :
         {"mnuFileNew", "mnuFileOpen", "mnuFileImportDXF", "mnuEditUndo", "mnuEditCut",
          "mnuEditCopy", "mnuEditPaste", "mnuEditDelete", "mnuEditFind", "mnuEditFindAgain",
          "mnuEditReplace", "mnuEditEnlargeFont", "mnuEditReduceFont", "mnuCncDisp",
          "mnuRunAutoRun", "mnuCtrlJog"}) {
        if (const auto* a = findChild<QAction*>(QLatin1String(name)))
            commandWanted_[a->objectName()] = a->isEnabled();
    }
    state_.Run.Operation.setChangeListener([this] { showOperationEntries(); });
    findReplace_.setEditsHeld([this] { return programTextHeld(); });

    // Handed-over paths wait until the event loop has nothing else to do.
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &frmMain::openHandOvers);
}

frmMain::~frmMain() {
    state_.Run.Operation.setChangeListener({});
    // A document the editor did not make itself is not deleted with it.
    documentBuilder_.reset();
    if (QTextDocument* shown = CncDisp->document(); !shown->parent()) {
        CncDisp->setDocument(nullptr);
        delete shown;
    }
    // The picture shows the screen's canvas; it goes before the screen does.
    delete Picture1;
    Picture1 = nullptr;
    if (busy_)
        QApplication::restoreOverrideCursor();
}

void frmMain::setMetaCommandReader(MetaCommandReader& reader) {
    meta_.target = &reader;
}

void frmMain::setProgramRunningQuery(std::function<bool()> query) {
    programRunning_ = query;
    lock_.setProgramRunningQuery(std::move(query));
}

bool frmMain::programRunning() const {
    return programRunning_ && programRunning_();
}

void frmMain::redrawForNewProgram() {
    mainScreen_->screen().ComputeLatheScreenScale(false);
}

void frmMain::restoreGraphics() {
    mainScreen_->screen().RestoreGraphics(false);
}

QAction* frmMain::toolbarButton(int index) const {
    return index >= 1 && index <= 25 ? toolbarButtons_[static_cast<size_t>(index)] : nullptr;
}

QAction* frmMain::recentFileItem(int index) const {
    return index >= 1 && index <= 9 ? mruItems_[static_cast<size_t>(index)] : nullptr;
}

double frmMain::twipsX() const {
    return 1440.0 / logicalDpiX();
}
double frmMain::twipsY() const {
    return 1440.0 / logicalDpiY();
}

// ---- program text --------------------------------------------------------------------------

namespace {
// A program of this many lines gets its editor document built beside the window's work; below
// it, building the document costs less than handing it over.
constexpr qsizetype kBackgroundDocumentLines = 2000;

// True for a character that the editor's document does not give back as it was given: its
// toPlainText() turns non-breaking spaces into spaces and paragraph, line and frame marks into
// line breaks.
bool changedByDocument(QChar c) {
    switch (c.unicode()) {
    case 0x00A0:
    case 0x2028:
    case 0x2029:
    case 0xFDD0:
    case 0xFDD1:
        return true;
    default:
        return false;
    }
}

// The text as the editor's document gives it back.
QString asDocumentText(QString plain) {
    if (std::none_of(plain.cbegin(), plain.cend(), changedByDocument))
        return plain;
    for (QChar& c : plain)
        if (changedByDocument(c))
            c = c == QChar(0x00A0) ? QLatin1Char(' ') : QLatin1Char('\n');
    return plain;
}

QString withCrLf(const QString& plain) {
    QString crlf = plain;
    crlf.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return crlf;
}

// True when every line of `text` ends in CR LF (the last may have no end) and the editor's
// document gives every character back as it is: the text is then its own CR LF form.
bool isEditorCrLfText(const QString& text) {
    const qsizetype n = text.size();
    const QChar* t = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('\r')) {
            if (i + 1 >= n || t[i + 1] != QLatin1Char('\n'))
                return false;
            ++i;
        } else if (c == QLatin1Char('\n') || changedByDocument(c)) {
            return false;
        }
    }
    return true;
}
} // namespace

// A run asks for the editor's text several times over a long program; the document's plain
// text is built anew on every request, so both forms are kept until the document changes. The
// plain form of a text given in CR LF is made only when something asks for it.
const QString& frmMain::plainEditorText() const {
    if (!plainCache_.valid) {
        plainCache_.plain = CncDisp->toPlainText();
        plainCache_.crlf = withCrLf(plainCache_.plain);
        plainCache_.valid = true;
    } else if (plainCache_.plain.isNull() && !plainCache_.crlf.isEmpty()) {
        plainCache_.plain = plainCache_.crlf;
        plainCache_.plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }
    return plainCache_.plain;
}

QString frmMain::editorText() const {
    if (!plainCache_.valid)
        plainEditorText();
    return plainCache_.crlf;
}

void frmMain::setEditorText(const QString& text) {
    if (text == editorText())
        return;
    const bool crlfText = isEditorCrLfText(text);
    const bool longText = text.count(QLatin1Char('\n')) + 1 >= kBackgroundDocumentLines ||
                          text.count(QLatin1Char('\r')) + 1 >= kBackgroundDocumentLines;
    QString plain;
    if (!crlfText) {
        plain = text;
        plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        // A run saves the editor to its run copy and loads that copy back, and its clean-up loads
        // it once more: laying out a long program again for the same text costs far more than
        // comparing. (A text in the editor's own CR LF form that differs from the editor's CR LF
        // text differs from its plain text too.)
        if (plain == plainEditorText())
            return;
    }
    settingEditorText_ = true;
    if (longText) {
        startDocumentBuild(crlfText ? text : withCrLf(asDocumentText(plain)));
    } else {
        documentBuilder_->abandon();
        pendingSelectionStart_ = 0;
        // Emptying a long document costs as much as building it: a fresh one takes its place.
        if (CncDisp->document()->blockCount() >= kBackgroundDocumentLines)
            swapEditorDocument(nullptr);
        if (crlfText) {
            plain = text;
            plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        }
        CncDisp->setPlainText(plain);
    }
    settingEditorText_ = false;
}

void frmMain::editorDocumentChanged() {
    // The empty page shown while a document is built stands for the program being built.
    if (!documentBuilder_->pending())
        plainCache_.valid = false;
}

bool frmMain::editorDocumentPending() const {
    return documentBuilder_->pending();
}

// Opening a long program and running it need only its text and its line list: Qt's blocks for
// its lines are made on a worker thread, and the editor shows an empty page until they are there.
void frmMain::startDocumentBuild(const QString& crlf) {
    const QTextDocument* shown = CncDisp->document();
    documentBuilder_->start(crlf,
                            {CncDisp->font(), shown->defaultTextOption(), shown->documentMargin()});
    swapEditorDocument(nullptr);
    pendingSelectionStart_ = 0;
    // A program file's text is as a rule its own CR LF form, and the two then share one copy.
    plainCache_.crlf = crlf;
    plainCache_.plain = QString();
    plainCache_.valid = true;
}

void frmMain::takeBuiltDocument() {
    QTextDocument* built = documentBuilder_->take();
    if (!built)
        return;
    // The font may have changed while the document was built.
    if (built->defaultFont() != CncDisp->font())
        built->setDefaultFont(CncDisp->font());
    const bool wasSetting = settingEditorText_;
    settingEditorText_ = true;
    swapEditorDocument(built);
    settingEditorText_ = wasSetting;
    // The cached text is the program the document was built from.
    plainCache_.valid = true;
    const int caret = pendingSelectionStart_;
    pendingSelectionStart_ = 0;
    if (caret > 0)
        setEditorSelectionStart(caret);
}

void frmMain::completeEditorDocument() {
    if (!documentBuilder_->pending())
        return;
    documentBuilder_->wait();
    takeBuiltDocument();
}

QPlainTextEdit* frmMain::completeEditor() {
    completeEditorDocument();
    return CncDisp;
}

// Puts `document` (a fresh empty one when nullptr) into the editor. The editor's first document
// is its own and goes with the change; any other is deleted on a worker thread, as a long
// program's blocks take a while to free.
void frmMain::swapEditorDocument(QTextDocument* document) {
    QTextDocument* previous = CncDisp->document();
    if (!document) {
        document = new QTextDocument;
        document->setDocumentLayout(new QPlainTextDocumentLayout(document));
        document->setDefaultFont(CncDisp->font());
        document->setDefaultTextOption(previous->defaultTextOption());
        document->setDocumentMargin(previous->documentMargin());
    }
    disconnect(previous, &QTextDocument::contentsChanged, this, nullptr);
    const bool ownedByEditor = previous->parent() != nullptr;
    // Fonts are measured for the editor's screen, as they are in the editor's own document.
    document->documentLayout()->setPaintDevice(CncDisp->viewport());
    CncDisp->setDocument(document);
    connect(document, &QTextDocument::contentsChanged, this, &frmMain::editorDocumentChanged);
    plainCache_.valid = false;
    if (!ownedByEditor)
        documentBuilder_->dispose(previous);
}

// Positions count the characters of editorText(), where a line break is CR LF.
int frmMain::editorSelectionStart() const {
    if (documentBuilder_->pending())
        return pendingSelectionStart_;
    const int pos = CncDisp->textCursor().selectionStart();
    const QString& plain = plainEditorText();
    return pos + static_cast<int>(plain.left(pos).count(QLatin1Char('\n')));
}

void frmMain::setEditorSelectionStart(int position) {
    if (documentBuilder_->pending()) {
        pendingSelectionStart_ = position;
        return;
    }
    // The start of the text needs no count of line breaks, and a freshly loaded program's text
    // would otherwise be built once more only to find that out.
    const QString& plain = position > 0 ? plainEditorText() : QString();
    int crlf = 0;
    int pos = 0;
    while (pos < plain.size() && crlf < position) {
        crlf += plain[pos] == QLatin1Char('\n') ? 2 : 1;
        ++pos;
    }
    QTextCursor c = CncDisp->textCursor();
    c.setPosition(pos);
    CncDisp->setTextCursor(c);
}

void frmMain::setEditorFontName(const QString& family) {
    QFont f = CncDisp->font();
    f.setFamily(family);
    CncDisp->setFont(f);
}

QString frmMain::programLabelCaption() const {
    return lblGcodeFile->text();
}

void frmMain::setProgramLabel(const QString& caption) {
    lblGcodeFile->setText(caption);
    lblGcodeFile->setToolTip(caption);
    fitFileBox(lblGcodeFile, 150);
}

void frmMain::showSetupFileName(const QString& name) {
    Label8->setText(name);
    Label8->setToolTip(name);
    fitFileBox(Label8, 170);
}

void frmMain::fitFileBox(QLabel* box, int threshold) {
    Box& place = box == Label8 ? layout_.Label8 : layout_.lblGcodeFile;
    double& font = box == Label8 ? layout_.label8Font : layout_.fileBoxFont;
    const auto fit = fitFileNameBox(place.width, static_cast<int>(box->text().size()), threshold);
    if (!fit)
        return;
    font = fit->fontSize;
    place.height = fit->height;
    setPointSize(box, font);
    box->setGeometry(fromTwips(place, twipsX(), twipsY()));
}

QString frmMain::statusPanelText(int panelIndex) const {
    return panelIndex >= 1 && panelIndex <= 4 ? panels_[static_cast<size_t>(panelIndex)]->text()
                                              : QString();
}

namespace {
constexpr int kStatusPanel = 2;

const QString& idleStatus() {
    static const QString text = QStringLiteral("STATUS: Idle");
    return text;
}
const QString& positionUnknownStatus() {
    static const QString text = QStringLiteral("STATUS: ") + PositionUnknownTitle();
    return text;
}
} // namespace

void frmMain::setPanelText(int panelIndex, const QString& text) {
    if (panelIndex < 1 || panelIndex > 4)
        return;
    // Idle with a position nobody confirmed is not idle as usual: nothing may move until the
    // position is set.
    const bool unknown = panelIndex == kStatusPanel && !positionKnown_ && text == idleStatus();
    panels_[static_cast<size_t>(panelIndex)]->setText(unknown ? positionUnknownStatus() : text);
}

void frmMain::showPositionKnown(bool known) {
    if (known == positionKnown_)
        return;
    positionKnown_ = known;
    QLabel* status = panels_[static_cast<size_t>(kStatusPanel)];
    if (!known && status->text() == idleStatus())
        status->setText(positionUnknownStatus());
    else if (known && status->text() == positionUnknownStatus())
        status->setText(idleStatus());
}

void frmMain::setBusyPointer(bool busy) {
    if (busy == busy_)
        return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

HandOverAnswer frmMain::takeHandOver(const QString& commandLine) {
    if (programRunning()) {
        const OperationKind under = state_.Run.Operation.current();
        return {false, under == OperationKind::None || under == OperationKind::ProgramRun
                           ? QStringLiteral("a program is running")
                           : QStringLiteral("a machine operation is under way")};
    }
    if (mblnUnloading)
        return {false, QStringLiteral("the program is closing")};
    const QString path = stripCommandLineQuotes(commandLine.trimmed());
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {false, QStringLiteral("there is no file \"%1\"").arg(path)};
    handOvers_.append(path);
    // A file that waits for an operation's end is not opened until then: the operator who
    // handed it over is told, so that its opening (and the save question before it) comes as
    // no surprise.
    if (operationUnderWay() || state_.Run.running())
        return {true, QStringLiteral("opens once the operation under way has ended")};
    return {true, {}};
}

bool frmMain::idleForHandOver() const {
    // A path opened under a dialog, a menu or a command that waits in an event loop of its own
    // would replace the program that the dialog or command is working on. Only the outermost
    // event loop, about to wait for the operator, has nothing under way.
    return startupFinished_ && !mblnUnloading && !programRunning() &&
           QThread::currentThread()->loopLevel() <= 1 && !QApplication::activeModalWidget() &&
           !QApplication::activePopupWidget();
}

void frmMain::openHandOvers() {
    if (handOvers_.isEmpty() || openingHandOvers_ || !idleForHandOver())
        return;
    openingHandOvers_ = true;
    while (!handOvers_.isEmpty() && idleForHandOver())
        openHandedOver(handOvers_.takeFirst());
    openingHandOvers_ = false;
}

void frmMain::openHandedOver(const QString& path) {
    // The file may have gone while the path waited.
    if (!QFileInfo(path).isFile())
        return;
    if (!files_.ConfirmDiscardProgram())
        return;
    if (const int16_t err = files_.OpenProgramFile(path)) {
        errors_.ReportError(err, QStringLiteral("frmMain.OpenProgramFile ( )"));
        return;
    }
    files_.afterProgramOpened();
    setEditorSelectionStart(0);
}

void frmMain::openCommand() {
    files_.Open();
}

ProgramFileCommands::SaveAsResult frmMain::saveAsCommand() {
    return files_.SaveAs();
}

// ---- controls by name ----------------------------------------------------------------------

void frmMain::setControlEnabled(const char* name, bool enabled) {
    if (const auto held = commandWanted_.find(QLatin1String(name)); held != commandWanted_.end()) {
        held->second = enabled;
        if (auto* action = findChild<QAction*>(held->first))
            action->setEnabled(enabled && !entriesHeld_);
        return;
    }
    QObject* o = findChild<QObject*>(QLatin1String(name));
    if (auto* menu = qobject_cast<QMenu*>(o))
        menu->menuAction()->setEnabled(enabled);
    else if (auto* action = qobject_cast<QAction*>(o))
        action->setEnabled(enabled);
    else if (auto* widget = qobject_cast<QWidget*>(o))
        widget->setEnabled(enabled);
}

bool frmMain::isControlChecked(const char* name) const {
    const auto* action = findChild<QAction*>(QLatin1String(name));
    return action && action->isChecked();
}

// ---- layout --------------------------------------------------------------------------------

LayoutMode frmMain::layoutMode() const {
    if (isControlChecked("mnuFullScreenCount"))
        return LayoutMode::FullScreenCounters;
    return FullScreenEditLayout ? LayoutMode::FullScreenEdit : LayoutMode::Normal;
}

void frmMain::ArrangeMainWindow() {
    if (isMinimized())
        return;
    unsetCursor();
    LayoutInput in;
    in.clientWidth = client_->width();
    in.clientHeight = client_->height();
    in.mode = layoutMode();
    in.tx = twipsX();
    in.ty = twipsY();
    in.gcodeFileChars = static_cast<int>(lblGcodeFile->text().size());
    in.setupFileChars = static_cast<int>(Label8->text().size());
    layout_ = ::ArrangeMainWindow(layout_, in);
    applyLayout();
}

void frmMain::applyLayout() {
    const double tx = twipsX();
    const double ty = twipsY();
    const MainLayout& m = layout_;
    Toolbar1->setGeometry(toRect(m.Toolbar1));
    optGraphicsMode->setGeometry(toRect(m.optGraphicsMode));
    optMachineMode->setGeometry(toRect(m.optMachineMode));
    optMachandGraphMode->setGeometry(toRect(m.optMachandGraphMode));
    for (QWidget* w :
         {static_cast<QWidget*>(optGraphicsMode), static_cast<QWidget*>(optMachineMode),
          static_cast<QWidget*>(optMachandGraphMode)})
        w->raise(); // the options stand over the toolbar's end on narrow windows
    Picture1->setGeometry(toRect(m.Picture1));
    Label1->setGeometry(toRect(m.Label1));
    Label3->setGeometry(toRect(m.Label3));
    lblCounterX->setGeometry(toRect(m.lblCounterX));
    lblCounterZ->setGeometry(toRect(m.lblCounterZ));
    for (QLabel* l : {lblCounterX, lblCounterZ})
        setPointSize(l, m.counterFont);
    for (QLabel* l : {Label1, Label3})
        setPointSize(l, m.letterFont);
    Frame1->setGeometry(toRect(m.Frame1));
    Frame2->setGeometry(toRect(m.Frame2));
    Label5->setGeometry(fromTwips(m.Label5, tx, ty));
    Label6->setGeometry(fromTwips(m.Label6, tx, ty));
    lblGcodeFile->setGeometry(fromTwips(m.lblGcodeFile, tx, ty));
    Label8->setGeometry(fromTwips(m.Label8, tx, ty));
    fitFileCaptions();
    setPointSize(lblGcodeFile, m.fileBoxFont);
    setPointSize(Label8, m.label8Font);
    buttonblocker->setGeometry(fromTwips(m.buttonblocker, tx, ty));
    buttonframe->setGeometry(fromTwips(m.buttonframe, tx, ty));
    for (size_t i = 0; i < outputButtons_.size(); ++i)
        outputButtons_[i]->setGeometry(fromTwips({i * 840.0, 0, 735, 855}, tx, ty));
    hscrlOutputs->setGeometry(fromTwips(m.hscrlOutputs, tx, ty));
    hscrlOutputs->setVisible(m.outputsScrollVisible);
    hscrlOutputs->setValue(m.outputsScrollPosition);
    for (size_t i = 0; i < kStatusPairs; ++i) {
        captions_[i]->setGeometry(toRect(m.captions[i]));
        values_[i]->setGeometry(toRect(m.values[i]));
        setPointSize(captions_[i], m.statusFont);
        setPointSize(values_[i], m.statusFont);
    }
    cmdFullScreenEdit->setGeometry(toRect(m.cmdFullScreenEdit));
    CncDisp->setGeometry(toRect(m.CncDisp));
    sbStatusBar->setGeometry(toRect(m.sbStatusBar));
    ProgressBar1->setGeometry(toRect(m.ProgressBar1));
    ProgressBar1->raise();
}

// The captions left of the file-name boxes were measured for a narrower face than this
// system's. A caption too narrow for its text grows to the left, up to the frame's edge; what
// it still lacks its box gives up at its left, keeping its right edge, so the caption stays
// left of its box and shows whole.
void frmMain::fitFileCaptions() {
    const int frameLeft = Frame1->contentsRect().left() + 2;
    for (auto [caption, box] : {std::pair{Label5, lblGcodeFile}, std::pair{Label6, Label8}}) {
        const QFontMetrics fm = caption->fontMetrics();
        const int needed = fm.horizontalAdvance(caption->text()) + 1;
        QRect c = caption->geometry();
        if (c.width() >= needed)
            continue;
        c.setLeft(std::max(frameLeft, c.right() + 1 - needed));
        c.setWidth(std::max(c.width(), needed));
        caption->setGeometry(c);
        QRect b = box->geometry();
        if (b.left() <= c.right()) {
            b.setLeft(c.right() + 1);
            box->setGeometry(b);
        }
    }
}

void frmMain::hscrlOutputs_Change(int position) {
    layout_.outputsScrollPosition = position;
    layout_.buttonframe.left = buttonRowLeft(position, layout_.Frame2.width, twipsX());
    buttonframe->setGeometry(fromTwips(layout_.buttonframe, twipsX(), twipsY()));
}

void frmMain::hideFullScreenEditButton() {
    // Out of sight beyond the right edge: the window's outer size in twips used as pixels.
    const QRect outer = frameGeometry();
    layout_.cmdFullScreenEdit = {outer.width() * twipsX() + 30, outer.height() * twipsY() - 230, 30,
                                 30};
    cmdFullScreenEdit->setGeometry(toRect(layout_.cmdFullScreenEdit));
}

void frmMain::setCountersOnlyVisible(bool countersOnly) {
    for (QWidget* w : {Picture1, static_cast<QWidget*>(CncDisp), static_cast<QWidget*>(Frame1),
                       static_cast<QWidget*>(Frame2)})
        w->setVisible(!countersOnly);
    for (size_t i = 0; i < kStatusPairs; ++i) {
        captions_[i]->setVisible(!countersOnly);
        values_[i]->setVisible(!countersOnly);
    }
}

void frmMain::mnuFullScreenCount_Click() {
    QAction* counters = findChild<QAction*>(QStringLiteral("mnuFullScreenCount"));
    QAction* editMode = findChild<QAction*>(QStringLiteral("mnuCncDisp"));
    if (editMode->isChecked()) {
        FullScreenEditLayout = false;
        for (const char* name : kEditMenuItems)
            setControlEnabled(name, false);
        Picture1->show();
        for (size_t i = 0; i < kStatusPairs; ++i) {
            captions_[i]->show();
            values_[i]->show();
        }
        hideFullScreenEditButton();
        editMode->setChecked(false);
    }
    const bool on = counters->isChecked();
    setPanelText(2, on ? QStringLiteral("STATUS: Full Screen Counters")
                       : QStringLiteral("STATUS: Idle"));
    state_.Machine.GraphicsMode = on ? 0 : 1;
    for (int i : {15, 16, 17})
        setToolbarButtonEnabled(i, !on);
    setCountersOnlyVisible(on);
    if (on)
        hideFullScreenEditButton();
    ArrangeMainWindow();
}

void frmMain::mnuViewStatusBar_Click() {
    // The layout keeps the bar's room whether it shows or not.
    sbStatusBar->setVisible(isControlChecked("mnuViewStatusBar"));
}

// ---- placement -----------------------------------------------------------------------------

void frmMain::restorePlacement() {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const double tx = twipsX();
    const double ty = twipsY();
    const QRect whole = screen->geometry();
    AppState& app = state_.App;
    if (inSourceSafeFolder(paths_)) {
        app.WindowMinTrackWidth = 640;
        app.WindowMinTrackHeight = 490;
    }
    const OuterPlace p = placement_.restore(whole.width() * tx, whole.height() * ty);
    const QRect avail = screen->availableGeometry();
    const PixelRect r = keepInside(
        {qRound(p.left / tx), qRound(p.top / ty), qRound(p.width / tx), qRound(p.height / ty)},
        {avail.left(), avail.top(), avail.width(), avail.height()}, qRound(app.WindowMinTrackWidth),
        qRound(app.WindowMinTrackHeight));
    restoredOuter_ = QRect(r.left, r.top, r.width, r.height);
    applyMinimumSize();
    move(restoredOuter_.topLeft());
    resize(restoredOuter_.size());
}

void frmMain::applyMinimumSize() {
    // The window manager adds its frame around the client size Qt is given.
    const QSize extra = frameGeometry().size() - geometry().size();
    setMinimumSize(qRound(state_.App.WindowMinTrackWidth) - extra.width(),
                   qRound(state_.App.WindowMinTrackHeight) - extra.height());
}

void frmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Once the frame is known, the restored outer size is given to the frame, not the client.
    QTimer::singleShot(0, this, [this] {
        const QSize extra = frameGeometry().size() - geometry().size();
        if (restoredOuter_.isValid() && !extra.isEmpty()) {
            applyMinimumSize();
            resize(restoredOuter_.size() - extra);
            restoredOuter_ = QRect();
        }
        ArrangeMainWindow();
    });
}

void frmMain::savePlacement() {
    QScreen* screen = this->screen();
    if (!screen)
        return;
    const double tx = twipsX();
    const double ty = twipsY();
    const QRect outer = frameGeometry();
    const QRect whole = screen->geometry();
    const StoredWindowState st = isMinimized()   ? StoredWindowState::Minimised
                                 : isMaximized() ? StoredWindowState::Maximised
                                                 : StoredWindowState::Normal;
    placement_.save({outer.left() * tx, outer.top() * ty, outer.width() * tx, outer.height() * ty},
                    st, whole.width() * tx, whole.height() * ty);
}

namespace {
// Events through which the operator reads or edits the editor's document.
bool touchesDocument(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}
} // namespace

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == CncDisp || watched == CncDisp->viewport()) && touchesDocument(event->type()))
        completeEditorDocument();
    if (watched == CncDisp) {
        if (event->type() == QEvent::KeyPress && editorKeyPress(static_cast<QKeyEvent*>(event)))
            return true;
        if (event->type() == QEvent::KeyRelease)
            updateCaretLine(cncEditMode());
    } else if (watched == CncDisp->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
            updateCaretLine(cncEditMode());
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return editorDrop(static_cast<QDropEvent*>(event));
        default:
            break;
        }
    }
    if (watched == client_ && event->type() == QEvent::Resize)
        ArrangeMainWindow();
    // The outputs scroll bar hands the keyboard focus on to the editor.
    if (watched == hscrlOutputs && event->type() == QEvent::FocusIn &&
        layoutMode() != LayoutMode::FullScreenCounters && CncDisp->isEnabled())
        CncDisp->setFocus();
    return QMainWindow::eventFilter(watched, event);
}
