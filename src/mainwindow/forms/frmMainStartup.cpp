/*
 * Supplies the start-up sequence with the window's services and its state records, and implements
 * the window operations it needs: showing and hiding controls, toolbar state, status pictures,
 * screen and picture sizes, the drawing area and opening programs. Several methods only forward to
 * the screen or status parts of mainScreen_. The mouse handler also checks for a Ctrl+Alt+Shift
 * click made while letters are held, which may switch on communication logs.
 */
#include "mainwindow/CommLogHotKeys.h"
#include "mainwindow/forms/frmMain.h"
#include "mainwindow/forms/MainScreen.h"

#include "display/forms/LathePicture.h"
#include "display/Palette.h"
#include "engine/RunEngine.h"
#include "settings/ErrorReporter.h"
#include "SystemState.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>

// The braced list fills Services in the order of its members; the window itself fills two of the
// roles.
StartupSequence::Services frmMain::startupServices() {
    return {*this,
            lock_,
            *this,
            engine_->commands(),
            engine_->controller(),
            engine_->linkStartup(),
            engine_->machineServices(),
            engine_->motionStartup()};
}

// The fourteen records are passed in the order in which Records declares them.
StartupSequence::Records frmMain::startupRecords() {
    SystemState& st = state_;
    return {st.App,         st.Settings, st.Tools,       st.Part,        st.Program,
            st.Machine,     st.Run,      st.Interpreter, st.View,        st.Messages,
            st.Diagnostics, st.Link,     st.SpindleLink, st.FileAccessed};
}

void frmMain::setControlVisible(const char* name, bool visible) {
    // The name may belong to an action or a widget; when no child has that name, nothing changes.
    QObject* o = findChild<QObject*>(QLatin1String(name));
    if (auto* action = qobject_cast<QAction*>(o))
        action->setVisible(visible);
    else if (auto* widget = qobject_cast<QWidget*>(o))
        widget->setVisible(visible);
}

void frmMain::setToolbarButtonEnabled(int index, bool enabled) {
    // An index with no button is ignored. The wanted state is recorded and applyToolbarButton
    // decides what the button shows.
    if (!toolbarButton(index))
        return;
    toolbarWanted_[static_cast<size_t>(index)] = enabled;
    applyToolbarButton(index);
}

void frmMain::setToolbarButtonToolTip(int index, const QString& text) {
    if (QAction* button = toolbarButton(index))
        button->setToolTip(text);
}

QSize frmMain::screenPixels() const {
    // The window's own screen is used when it has one, else the primary screen; an empty size is
    // returned when neither exists.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry().size() : QSize();
}

void frmMain::setEditorFontSize(double points) {
    QFont f = CncDisp->font();
    f.setPointSizeF(points);
    CncDisp->setFont(f);
}

bool frmMain::setStatusPicture(int panel, const QString& path) {
    // Only panels 1 to 4 take a picture, and the path must be an existing file.
    if (panel < 1 || panel > 4 || !QFileInfo(path).isFile())
        return false;
    // The file is rendered at 16 by 16 pixels; a null pixmap means the file is not a usable image.
    const QPixmap picture = QIcon(path).pixmap(16, 16);
    if (picture.isNull())
        return false;
    // The panel number is used directly as the index into panels_.
    panels_[static_cast<size_t>(panel)]->setPixmap(picture);
    return true;
}

QSize frmMain::pictureSize() const {
    return Picture1->size();
}

void frmMain::showMainWindow() {
    show();
    // Lets the window take its restored size and lay itself out before the first drawing.
    QCoreApplication::processEvents();
    // The window is arranged only after those events, once its size is known, then drawn at once.
    ArrangeMainWindow();
    repaint();
}

void frmMain::newProgram() {
    loader_.NewProgram(state_.Program.LineEdited, state_.Program.ProgramLineCapacity);
    loader_.ShowProgramName();
}

int16_t frmMain::openProgramFile(const QString& path) {
    const int16_t err = files_.OpenProgramFile(path);
    // A failure is reported with the method's name and still returned to the caller.
    if (err != 0)
        errors_.ReportError(err, QStringLiteral("frmMain.OpenProgramFile ( )"));
    return err;
}

void frmMain::setPictureBackground(int paletteColour) {
    QPalette p = Picture1->palette();
    // Palette::rgb turns the palette number into a colour; auto-fill is needed for the Window
    // colour to be painted at all.
    p.setColor(QPalette::Window, QColor(Palette::rgb(paletteColour)));
    Picture1->setPalette(p);
    Picture1->setAutoFillBackground(true);
}

void frmMain::SetupDrawingArea() {
    QImageCanvas& canvas = mainScreen_->canvas();
    // The picture takes the widget's size even where no resize has reached it yet.
    if (canvas.size() != Picture1->size())
        canvas.resize(Picture1->size());
    mainScreen_->screen().SetupDrawingArea();
    // The flag is set only after the screen's own setup has run.
    screenStarted_ = true;
}

void frmMain::ComputeLatheScreenScale(bool noRedraw) {
    mainScreen_->screen().ComputeLatheScreenScale(noRedraw);
}

void frmMain::ShowToolPicture() {
    mainScreen_->screen().ShowToolPicture();
}

void frmMain::StretchToolImage() {
    mainScreen_->screen().StretchToolImage();
}

void frmMain::repaintPicture() {
    Picture1->repaint();
}

void frmMain::UpdateStatusLabels() {
    mainScreen_->status().UpdateStatusLabels();
}

void frmMain::mousePressEvent(QMouseEvent* event) {
    const Qt::KeyboardModifiers all = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    // The mask looks at just these three keys, so a click with Meta also held still counts.
    const bool ctrlAltShift = (event->modifiers() & all) == all;
    const HeldLetters held{heldKeys_.isHeld(Qt::Key_Z), heldKeys_.isHeld(Qt::Key_X),
                           heldKeys_.isHeld(Qt::Key_C)};
    // The three comm-log flags go to SwitchOnHeldCommLogs together with the held Z, X and C keys.
    // The log window opens only when it reports a change and a callback is set.
    if (SwitchOnHeldCommLogs({state_.Link.CommLogController, state_.SpindleLink.CommLogSpindle,
                              state_.Link.CommLogDriver},
                             ctrlAltShift, held) &&
        showCommLog_)
        showCommLog_();
    // The base handler runs for every click.
    QMainWindow::mousePressEvent(event);
}
