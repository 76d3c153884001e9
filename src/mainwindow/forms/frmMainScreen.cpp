/*
 * Drives the main window's status row, counters, output buttons and picture repaints, and wires
 * the zoom toolbar buttons and the View menu to the view interaction. While a run is in progress,
 * the status texts, feed rate and counter values are not shown at once: each setter stores the
 * latest value as pending and sets textsPending_, and screenTick shows them once per timer tick.
 * The same tick also paints run lines, applies a pending progress value and repaints the picture.
 * Outside a run the setters show their text at once and clear any pending entry, so a later tick
 * cannot bring back an older value.
 */
#include "mainwindow/forms/frmMain.h"
#include "mainwindow/forms/MainScreen.h"

#include "display/forms/frmGridMenu.h"
#include "display/forms/LathePicture.h"
#include "platform/AppPaths.h"
#include "settings/VbValue.h"
#include "SystemState.h"

#include <QAction>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {
// The value boxes of the status row by StatusLabel (Line, Mode, Move, Unit, Rpm, Loop).
constexpr std::array<size_t, 6> kLabelBoxes = {0, 1, 2, 3, 4, 6};

// Text is set only when it differs, so repeated calls with the same value cost no relayout or
// repaint.
void showText(QLabel* label, const QString& text) {
    if (label->text() != text)
        label->setText(text);
}
} // namespace

void frmMain::refreshScreen() {
    Picture1->update();
    update();
}

// ---- status view ---------------------------------------------------------------------------

void frmMain::setOutputButton(int button, const QString& iconPath, const QString& toolTip) {
    // An index outside the button list is ignored without a message.
    if (button < 0 || button >= static_cast<int>(outputButtons_.size()))
        return;
    QToolButton* b = outputButtons_[static_cast<size_t>(button)];
    QString& shown = outputIconPaths_[static_cast<size_t>(button)];
    // outputIconPaths_ remembers the path last shown, so the QIcon is rebuilt and the style and
    // size are set again only when the path changes.
    if (shown != iconPath) {
        shown = iconPath;
        b->setIcon(QIcon(iconPath));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setIconSize(QSize(32, 32));
    }
    if (b->toolTip() != toolTip)
        b->setToolTip(toolTip);
}

// The counters as texts; they show at once. During a run the numbers are kept instead and
// formatted by the screen timer (setCounterValues).
void frmMain::setCounters(const QString& x, const QString& z) {
    // Any counter values still pending from a run are dropped, so the next tick cannot overwrite
    // these texts.
    pendingCounterValues_.pending = false;
    showText(lblCounterX, x);
    showText(lblCounterZ, z);
}

void frmMain::setCounterValues(float x, float z, const QString& pattern) {
    // Outside a run the base class formats and shows the numbers at once.
    if (!state_.Run.running()) {
        StatusView::setCounterValues(x, z, pattern);
        return;
    }
    // A later call during the run replaces the earlier values, so the tick shows only the newest
    // pair.
    pendingCounterValues_ = {x, z, pattern, true};
    textsPending_ = true;
}

void frmMain::setStatusLabel(StatusLabel label, const QString& text) {
    const auto index = static_cast<size_t>(label);
    // An index past the six mapped labels is ignored.
    if (index >= kLabelBoxes.size())
        return;
    if (state_.Run.running()) {
        pendingLabels_[index] = {text, true};
        textsPending_ = true;
        return;
    }
    // The pending entry is cleared so a tick after the run does not replace this text with an
    // older one.
    pendingLabels_[index].pending = false;
    showText(values_[kLabelBoxes[index]], text);
}

void frmMain::ShowFeedRateText(const QString& text) {
    if (state_.Run.running()) {
        pendingFeed_ = {text, true};
        textsPending_ = true;
        return;
    }
    pendingFeed_.pending = false;
    // Box 5 is the feed-rate box.
    showText(values_[5], text);
}

void frmMain::showPendingTexts() {
    // Each entry's flag is cleared whether or not it was shown, so every pending value is shown at
    // most once.
    textsPending_ = false;
    if (pendingFeed_.pending)
        showText(values_[5], pendingFeed_.text);
    pendingFeed_.pending = false;
    if (pendingCounterValues_.pending) {
        const auto& v = pendingCounterValues_;
        showText(lblCounterX, formatNumber(v.x, v.pattern));
        showText(lblCounterZ, formatNumber(v.z, v.pattern));
    }
    pendingCounterValues_.pending = false;
    for (size_t i = 0; i < pendingLabels_.size(); ++i) {
        if (pendingLabels_[i].pending)
            showText(values_[kLabelBoxes[i]], pendingLabels_[i].text);
        pendingLabels_[i].pending = false;
    }
}

// Shows the pending texts at once, during a run or not, instead of waiting for the next tick.
void frmMain::flushStatusView() {
    showPendingTexts();
    Picture1->update();
}

void frmMain::screenTick() {
    const bool running = state_.Run.running();
    if (textsPending_)
        showPendingTexts();
    // While the run-line view is hidden, its pending flag is left untouched here.
    if (runLinesPending_ && RunLineView->isVisible())
        paintRunLines();
    // A value of -1 means no progress is waiting; 0 is a real value to show.
    if (progressPending_ >= 0) {
        ProgressBar1->setValue(progressPending_);
        progressPending_ = -1;
    }
    // One more repaint after the run shows its last segment.
    if (running || screenWasRunning_)
        Picture1->update();
    // Remembering the state lets the first tick after the run still repaint the picture.
    screenWasRunning_ = running;
}

// ---- toolbar zoom buttons and the View menu -------------------------------------------------

void frmMain::syncZoomButtons() {
    // Buttons 12 and 13 mirror the zoom and pan modes held by the view interaction.
    toolbarButton(12)->setChecked(mainScreen_->views().zoomPressed());
    toolbarButton(13)->setChecked(mainScreen_->views().panPressed());
}

void frmMain::connectViewCommands() {
    ViewInteraction& views = mainScreen_->views();
    LathePicture& picture = mainScreen_->picture();
    // Each toolbar operation returns a value for picture.applyPointer, and the buttons are synced
    // afterwards because an operation may switch the zoom or pan mode. The lambdas keep references
    // to the view objects, so these must outlive the connections.
    const auto onButton = [this, &picture](int index, auto operation) {
        onToolbar(index, [this, &picture, operation] {
            picture.applyPointer(operation());
            syncZoomButtons();
        });
    };
    onButton(10, [&views] { return views.zoomIn(); });
    onButton(11, [&views] { return views.zoomOut(); });
    onButton(12, [&views] { return views.selectZoom(); });
    onButton(13, [&views] { return views.togglePan(); });

    // The action is looked up by object name among the window's children.
    const auto on = [this](const char* name, auto command) {
        connect(findChild<QAction*>(QLatin1String(name)), &QAction::triggered, this, command);
    };
    QAction* track = findChild<QAction*>(QStringLiteral("mnuViewTrackTool"));
    on("mnuViewTrackTool", [track, &views, &picture] {
        // Turning tracking off also hides the marker the picture was showing.
        const bool on = views.toggleTrackTool();
        track->setChecked(on);
        if (!on)
            picture.hideMarker();
    });
    QAction* thin = findChild<QAction*>(QStringLiteral("mnuViewThinLines"));
    QAction* arrows = findChild<QAction*>(QStringLiteral("mnuViewArrows"));
    on("mnuViewThinLines", [thin, arrows, &views] {
        thin->setChecked(views.toggleThinLines());
        // Whether the arrows item can be used is asked again after each thin-lines toggle.
        arrows->setEnabled(views.arrowsEnabled());
    });
    on("mnuViewArrows", [arrows, &views] { arrows->setChecked(views.toggleArrows()); });
    on("mnuViewGrid", [this] {
        // The grid dialog is modal and lives only for the exec() call.
        frmGridMenu dialog(state_.View, mainScreen_->screen(), prompts_, this);
        dialog.exec();
    });
    on("mnuViewRedrawScrn", [&views] { views.redrawScreen(); });
    on("mnuViewRestoreScrn", [&views] { views.restoreScreen(); });

    // The guard after the full-screen edit mode ends with the timer's one tick.
    connect(tmrEditZoom, &QTimer::timeout, this, [&views] { views.editZoomTick(); });
}
