/*
 * Gathers what a serial spindle drive link needs under test: the link itself, the settings, the
 * machine and run state, the controller link, scripted prompts, a counting event pump and a window
 * that records what is shown. The window stores each outputs caption in order, each spindle speed
 * shown and how often the comm log was opened. It answers the scroll-lock and chord queries from
 * fields a test sets. DriveRecords sets the spindle's serial port to 3 at 9600 baud, N,8,1, with a
 * gear selection speed of 780, and keeps its paths in a temporary home directory.
 */
#pragma once

// The records and services of a serial spindle drive link under test, with a window that
// records its captions.

#include "links/CommLogSink.h"
#include "links/ControllerLink.h"
#include "links/DriveWindow.h"
#include "links/SpindleDrive.h"
#include "platform/AppPaths.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"
#include "settings/RunState.h"
#include "TestDoubles.h"

#include <QStringList>
#include <QTemporaryDir>

class RecordingDriveWindow final : public DriveWindow {
public:
    void setOutputsCaption(const QString& c) override {
        caption = c;
        captions << c;
    }
    QString outputsCaption() const override { return caption; }
    void setFileInfoCaption(const QString& c) override { fileInfo = c; }
    void showSpindleRpm(int32_t rpm) override { rpms.push_back(rpm); }
    bool scrollLockOn() override { return scrollLock; }
    bool commLogChordHeld() override { return chord; }
    void showCommLog() override { ++commLogShown; }

    QString caption = QStringLiteral("Outputs:");
    QStringList captions;
    QString fileInfo = QStringLiteral("Current File Info:");
    std::vector<int32_t> rpms;
    bool scrollLock = false;
    bool chord = false;
    int commLogShown = 0;
};

struct DriveRecords {
    SpindleDriveLink drive;
    MachineSettings settings;
    MachineState machine;
    RunState run;
    ControllerLink controller;
    ScriptedPrompts prompts;
    CountingEventPump pump;
    RecordingDriveWindow window;
    // Declared before paths, because paths is built from home's path and members are built in
    // declaration order.
    QTemporaryDir home;
    AppPaths paths{home.path(), {}};

    DriveRecords() {
        settings.GearSelectionRpm = 780;
        settings.SpindleControlComPort = 3;
        settings.SerialSpindleBaudRate = QStringLiteral("9600");
        settings.SerialSpindleCommSettings = QStringLiteral("N,8,1");
    }
    // The texts of the message boxes shown so far.
    QStringList boxTexts() const {
        QStringList out;
        for (const auto& b : prompts.boxes)
            out << b.text;
        return out;
    }
};
