/*
 * Fakes for the display layer and a rig that wires a real LatheScreen to them. RecordingCanvas
 * keeps every drawing call as an Op in call order, FakeHost counts host callbacks and can run a
 * hook on each refresh, and RecordingStatusView keeps the last value given for each button and
 * label. ScreenRig owns the settings, state and fakes, and builds a StatusDisplay and then a
 * LatheScreen from references to them. Members are built in declaration order, so every part a
 * later member takes must be declared above it. Tests change the state fields and then call screen
 * methods, for instance through moveTo.
 */
#pragma once

#include "../motion/MotionFakes.h"
#include "display/Canvas.h"
#include "display/LatheScreen.h"
#include "display/ScreenHost.h"
#include "display/StatusDisplay.h"
#include "display/ViewWindow.h"
#include "settings/MachineState.h"
#include "platform/AppPaths.h"
#include "settings/RunState.h"
#include "settings/ErrorReporter.h"
#include "settings/MachineSettings.h"
#include "settings/PartSetup.h"
#include "settings/ToolTable.h"
#include "TempHome.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>
#include <map>
#include <QImage>
#include <vector>

// Records every primitive; text is 7 pixels a character and 12 high.
class RecordingCanvas final : public Canvas {
public:
    enum Kind { Line, Fill, Text, Image };
    // Which fields mean something depends on kind; the others stay default-constructed.
    struct Op {
        Kind kind;
        QPoint from, to; // line ends, or the text's top-left
        CanvasPen pen;   // lines
        QRect rect;      // fills and images
        int colour = 0;  // fills and text
        QString text;
    };

    explicit RecordingCanvas(QSize s = QSize(400, 300)) : size_(s) {}
    QSize size() const override { return size_; }
    void line(QPoint from, QPoint to, const CanvasPen& pen) override {
        // A line also copies its pen's colour into colour, so colours can be compared across
        // kinds.
        ops.push_back(Op{Line, from, to, pen, {}, pen.colour, {}});
    }
    void fillRect(const QRect& rect, int colour) override {
        ops.push_back(Op{Fill, {}, {}, {}, rect, colour, {}});
    }
    // The last argument is not recorded.
    void text(QPoint topLeft, const QString& t, int colour, int) override {
        ops.push_back(Op{Text, topLeft, {}, {}, {}, colour, t});
    }
    QSize textSize(const QString& t) const override { return QSize(7 * int(t.size()), 12); }
    // Only the target rectangle is kept; the pixels are dropped and colour is 0.
    void image(const QRect& target, const QImage&) override {
        ops.push_back(Op{Image, {}, {}, {}, target, 0, {}});
    }

    // Copies of the line ops, in the order they were drawn.
    std::vector<Op> lines() const {
        std::vector<Op> out;
        for (const Op& o : ops)
            if (o.kind == Line)
                out.push_back(o);
        return out;
    }
    std::vector<Op> texts() const {
        std::vector<Op> out;
        for (const Op& o : ops)
            if (o.kind == Text)
                out.push_back(o);
        return out;
    }

    QSize size_;
    std::vector<Op> ops;
};

class FakeHost final : public ScreenHost {
public:
    void ShowProgramName() override { ++programNames; }
    void UnlockUserInterface() override { ++unlocks; }
    // The count goes up before the hook runs, so a hook sees the new count.
    void refreshScreen() override {
        ++refreshes;
        if (onRefresh)
            onRefresh();
    }
    int programNames = 0, unlocks = 0, refreshes = 0;
    std::function<void()> onRefresh;
};

// Each button and label keeps only its last value; counterUpdates counts every call, even one that
// repeats the same counters.
class RecordingStatusView final : public StatusView {
public:
    void setOutputButton(int button, const QString& iconPath, const QString& toolTip) override {
        buttons[button] = {iconPath, toolTip};
    }
    void setCounters(const QString& x, const QString& z) override {
        counterX = x;
        counterZ = z;
        ++counterUpdates;
    }
    void setStatusLabel(StatusLabel label, const QString& text) override { labels[label] = text; }

    std::map<int, std::pair<QString, QString>> buttons;
    QString counterX, counterZ;
    int counterUpdates = 0;
    std::map<StatusLabel, QString> labels;
};

// A lathe screen with every seam faked and the icons of the program folder in a temporary data
// folder. Material 10 long, 2 across, Z origin left, tool origin bottom.
struct ScreenRig {
    // These values are set after status and screen are built, which only hold references, so the
    // screen reads them when its methods run.
    explicit ScreenRig(Canvas& c) : canvas(c) {
        settings.Units = QStringLiteral("I");
        part.PartDimZ = 10;
        part.PartXDmr = 2;
        part.PartIDmr = 0;
        part.ZOrigin = 1;
        part.ToolOrigin = QStringLiteral("bottom");
        view.ShowGrid = 0;
        run.ProgramRunning = -1;
        machine.CurrentTool = 1;
        tools.ToolName[1] = QStringLiteral("Turning");
        writeIcons();
    }

    // Writes 16 files, an -on and an -off icon for each of the 8 bases.
    void writeIcons() {
        for (const char* base : {"out1", "out2", "out3", "out4", "aux1", "aux2", "aux3", "aux4"})
            for (const char* state : {"-on.ico", "-off.ico"})
                touch(QString::fromLatin1(base) + QString::fromLatin1(state));
    }
    // Writes one byte into a file in the temporary data folder.
    void touch(const QString& name) {
        QFile f(home.file(name));
        f.open(QIODevice::WriteOnly);
        f.write("x");
    }
    void writePicture(const QString& name, QColor colour) {
        // The file is written as PNG whatever extension its name has.
        QImage img(27, 88, QImage::Format_RGB32);
        img.fill(colour);
        img.save(home.file(name), "PNG");
    }

    // Sets the target and draws the move.
    void moveTo(float z, float x, int16_t gCode) {
        machine.TargetZ = z;
        machine.TargetX = x;
        decoder.gCode = gCode;
        screen.PlotMove();
    }

    // Not owned: the caller's canvas must outlive the rig.
    Canvas& canvas;
    TempHome home;
    // Built from home's path, so home must be declared above it.
    AppPaths paths{home.path(), {}};
    MachineSettings settings;
    ToolTable tools;
    PartSetup part;
    MachineState machine;
    RunState run;
    ViewWindow view;
    QString fileAccessed;
    FakeDecoder decoder;
    FakeHost host;
    RecordingStatusView statusView;
    RecordingStatusSink statusBar;
    CountingEventPump pump;
    ScriptedPrompts prompts;
    // Takes fileAccessed and prompts by reference, both declared above.
    ErrorReporter errors{fileAccessed, prompts};
    StatusDisplay status{StatusDisplay::Parts{machine, settings, run, decoder, paths, fileAccessed,
                                              statusView, prompts}};
    // Takes status and every state member, so it is declared last.
    LatheScreen screen{LatheScreen::Parts{view, machine, part, tools, run, decoder, canvas, status,
                                          host, statusBar, pump, prompts, errors, paths,
                                          fileAccessed}};
};
