#pragma once

#include "display/Canvas.h"
#include "display/ScreenMapping.h"
#include "motion/MoveSeams.h"

#include <cstdint>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

struct MachineState;
struct PartSetup;
struct RunState;
struct ToolTable;
struct ViewWindow;
class AppPaths;
class ErrorReporter;
class EventPump;
class OperatorPrompts;
class StatusDisplay;
class StatusSink;
class ScreenHost;

// The tool picture shown over the lathe screen; the widget paints it on top of the persistent
// picture, so it never becomes part of the path. Like a control on the picture it keeps its size
// in pixels when the view is zoomed, so its cut point stays on the tool.
struct ToolImage {
    QImage picture;
    double left = 0, top = 0; // drawing coordinates of its top-left corner
    QSize size{27, 88};       // pixels
    bool stretch = false;
};

// The lathe screen: fits the view to the material, redraws the blank, the grid and the tool
// picture, and draws the path of every move straight into the persistent picture. The path is
// never stored, so a redraw clears it.
class LatheScreen final : public PathPlotter {
public:
    struct Parts {
        ViewWindow& view;
        MachineState& machine;
        const PartSetup& part;
        const ToolTable& tools;
        RunState& run;
        const DecoderValues& decoder;
        Canvas& canvas;
        StatusDisplay& status;
        ScreenHost& host;
        StatusSink& statusBar;
        EventPump& pump;
        OperatorPrompts& prompts;
        ErrorReporter& errors;
        const AppPaths& paths;
        QString& fileAccessed;
    };
    explicit LatheScreen(Parts parts);

    void SetupDrawingArea();
    void ComputeLatheScreenScale(bool noRedraw);
    void RedrawLatheScreen();
    // Grid lines and labels; 0, or the error number of a spacing that cannot be drawn.
    int16_t DrawGrid();

    int32_t PlotMove() override;
    void MovePenTo() override;
    void DrawThreadPass(int16_t tool, float k, int16_t endMarks, float z1, float z2,
                        float depthPerPass) override;
    float unitsPerPixelZ() const override;
    void DrawArrowHead(float x1, float y1, float x2, float y2, int colour);

    void ShowToolPicture();
    void PlaceToolImage();
    void StretchToolImage();
    void RestoreGraphics(bool noAsk);
    // A red dot where the tool is, the drawing position kept for the drawing that goes on.
    void markToolPosition(float z, float x);

    // The picture's user coordinate system as the last redraw set it.
    const ScreenMapping& mapping() const { return mapping_; }
    const ToolImage& toolImage() const { return toolImage_; }
    const ViewWindow& view() const { return p_.view; }
    // Where the widget paints the tool picture, in pixels.
    QRect toolImageRect() const;
    // The drawing position (the end of the last line, or where the pen was moved).
    QPointF drawingPosition() const { return QPointF(currentZ_, currentX_); }

private:
    void clearPicture();
    void setCoordinateSystem();
    void drawLine(double z1, double x1, double z2, double x2, int colour);
    void setWidth(int width) { drawWidth_ = width < 1 ? 1 : width; }
    CanvasPen pen(int colour) const;
    void drawGridLines(float minor, float major);
    void drawGridLabels(float minor, float major);

    Parts p_;
    ScreenMapping mapping_;
    ToolImage toolImage_;
    // The picture's pen state, which persists between drawing calls.
    int drawWidth_ = 1;
    bool drawDashed_ = false;
    // Whether the current tool's name says it is a drill, kept while the name stays the same:
    // the question is asked for every move drawn.
    bool toolIsDrill(const QString& name);
    QString drillCheckedName_;
    bool drillCheckedResult_ = false;
    bool drillChecked_ = false;
    double currentZ_ = 0, currentX_ = 0; // drawing position
};
