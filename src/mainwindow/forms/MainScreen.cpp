/*
 * Puts the decoder, canvas, status display, screen, view interaction and picture together. Each
 * part takes references to the parts built before it, so the member order in the header decides
 * whether a reference is ready.
 */
#include "mainwindow/forms/MainScreen.h"

#include "display/forms/LathePicture.h"
#include "SystemState.h"

#include <QWidget>

// Members are built in their declared order. canvas_ and status_ are therefore built before
// screen_ stores references to them.
MainScreen::MainScreen(SystemState& state, Ports ports, QWidget* pictureParent)
    : state_(state), decoder_(state.Interpreter),
      status_(StatusDisplay::Parts{state.Machine, state.Settings, state.Run, decoder_, ports.paths,
                                   state.FileAccessed, ports.statusView, ports.prompts}),
      screen_(LatheScreen::Parts{state.View, state.Machine, state.Part, state.Tools, state.Run,
                                 decoder_, canvas_, status_, ports.host, ports.statusBar,
                                 ports.pump, ports.prompts, ports.errors, ports.paths,
                                 state.FileAccessed}),
      views_(ViewInteraction::Parts{state.View, screen_, state.Run, ports.paths,
                                    state.Program.FileLoading}),
      picture_(new LathePicture(canvas_, screen_, views_, pictureParent)) {}

void MainScreen::TraceTool(float z, float x) {
    // Draws only when tracking is exactly 1.
    if (state_.View.TrackToolPosition != 1)
        return;
    picture_->showMarker(z, x);
    screen_.markToolPosition(z, x);
    // Repaints at once instead of queuing an update, so the marker shows even while the event loop
    // is not being reached.
    picture_->repaint();
}
