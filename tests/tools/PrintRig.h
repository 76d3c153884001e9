#pragma once

#include "platform/AppPaths.h"
#include "settings/ErrorReporter.h"
#include "settings/ProgramText.h"
#include "TempHome.h"
#include "TestDoubles.h"
#include "tools/PrintCommands.h"
#include "tools/PrintOutput.h"

#include <functional>
#include <gtest/gtest.h>

// A picture standing for the main window's lathe screen.
class FixedPicture final : public ToolPathPicture {
public:
    QImage toolPathImage() const override { return image; }
    QImage image;
};

// What the print commands work with, over a throw-away data folder: a program "part.cnc" of
// 20 lines, a 400 x 250 green picture, scripted questions and a fixed clock.
struct PrintRig {
    PrintRig() {
        picture.image = QImage(400, 250, QImage::Format_RGB32);
        picture.image.fill(QColor(0, 128, 0));
        program.ProgramPath = home.file(QStringLiteral("part.cnc"));
        program.ProgramTitle = QStringLiteral("PART.CNC");
        writeProgram(20);
    }
    // Lines "N1 G01 X1.5, Z-"2"" to "N<count> G01 X<count>.5, Z-"2"".
    void writeProgram(int count) {
        QByteArray text;
        for (int i = 1; i <= count; ++i) {
            const QByteArray n = QByteArray::number(i);
            text += "N" + n + " G01 X" + n + ".5, Z-\"2\"\r\n";
        }
        ASSERT_TRUE(writeFileBytes(program.ProgramPath, text));
    }
    PrintCommands::Ports ports(PrintOutput& output) {
        return {program, fileAccessed, status, errors,  prompts,
                pump,    clock,        paths,  picture, output};
    }
    QString pdf() const { return home.file(QStringLiteral("printed.pdf")); }

    TempHome home;
    AppPaths paths{home.path(), {}};
    ProgramText program;
    QString fileAccessed;
    RecordingStatusSink status;
    ScriptedPrompts prompts;
    ErrorReporter errors{fileAccessed, prompts};
    CountingEventPump pump;
    FakeClock clock;
    FixedPicture picture;
};
