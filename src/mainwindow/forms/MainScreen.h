#pragma once

#include "display/LatheScreen.h"
#include "display/QImageCanvas.h"
#include "display/StatusDisplay.h"
#include "display/ViewInteraction.h"
#include "motion/MoveSeams.h"
#include "motion/StateDecoderValues.h"

class AppPaths;
class ErrorReporter;
class EventPump;
class LathePicture;
class OperatorPrompts;
class QWidget;
class ScreenHost;
class StatusSink;
class StatusView;
struct SystemState;

// The main window's lathe screen in one place: the persistent picture, the drawing, the status
// display, the view interaction and the Picture1 widget that shows them. Whatever else draws on
// the main window's screen or writes its counters (the run engine, move execution, the decoder)
// takes these by reference from here, so there is exactly one of each.
class MainScreen final : public ToolTrace {
public:
    // What the screen needs of the window that hosts it and of the platform.
    struct Ports {
        ScreenHost& host;
        StatusView& statusView;
        StatusSink& statusBar;
        EventPump& pump;
        OperatorPrompts& prompts;
        ErrorReporter& errors;
        const AppPaths& paths;
    };
    // The picture widget is created as a child of pictureParent.
    MainScreen(SystemState& state, Ports ports, QWidget* pictureParent);
    MainScreen(const MainScreen&) = delete;
    MainScreen& operator=(const MainScreen&) = delete;

    QImageCanvas& canvas() { return canvas_; }
    LatheScreen& screen() { return screen_; }
    StatusDisplay& status() { return status_; }
    ViewInteraction& views() { return views_; }
    LathePicture& picture() { return *picture_; }
    // While the view tracks the tool: the marker and a red dot where the tool is.
    void TraceTool(float z, float x) override;
    const DecoderValues& decoderValues() const { return decoder_; }

private:
    SystemState& state_;
    StateDecoderValues decoder_;
    QImageCanvas canvas_;
    StatusDisplay status_;
    LatheScreen screen_;
    ViewInteraction views_;
    LathePicture* picture_; // owned by its parent widget
};
