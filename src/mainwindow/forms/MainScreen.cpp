#include "mainwindow/forms/MainScreen.h"

#include "display/forms/LathePicture.h"
#include "SystemState.h"

#include <QWidget>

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

void MainScreen::StartUp() {
    ViewWindow& v = state_.View;
    v.GridMinorSpacing = 0.5f;
    v.GridMajorSpacing = 1.0f;
    v.ShowGrid = 1;
    v.AutoGridSpacing = 1;
    v.AllowSquareZoom = 1;

    MachineState& m = state_.Machine;
    m.GraphicsMode = 1;
    m.MachineMode = 0;
    m.IncrementalMode = 0;
    m.ArcCenterMode = 1;
    m.FeedSpeed = 1.0f / 60.0f;
    m.CurrentTool = state_.Tools.DefaultTool < 0 ? 0 : state_.Tools.DefaultTool;

    // The drawing's part of putting the tool on its start point; loading the start point into
    // the controller belongs to the machine's own start.
    const PartSetup& part = state_.Part;
    m.CoordOffsetX = m.CoordOffsetZ = 0;
    m.ProgramX = m.MoveStartX = m.mxpos = m.TargetX = m.PlotX = part.XStartPos;
    m.ProgramZ = m.MoveStartZ = m.mzpos = m.TargetZ = m.PlotZ = part.ZStartPos;
    v.PenX = v.PenPrevX = part.XStartPos;
    v.PenZ = v.PenPrevZ = part.ZStartPos;

    // The picture takes the widget's size even where no resize has reached it yet.
    if (canvas_.size() != picture_->size())
        canvas_.resize(picture_->size());
    screen_.SetupDrawingArea();
    screen_.ComputeLatheScreenScale(false);
    screen_.MovePenTo();
    screen_.StretchToolImage();
    screen_.ShowToolPicture();
    picture_->update();
}
