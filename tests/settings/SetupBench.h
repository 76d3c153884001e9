#pragma once

#include "platform/AppPaths.h"
#include "settings/DefaultSetup.h"
#include "settings/ErrorReporter.h"
#include "settings/SetupFile.h"
#include "SystemState.h"
#include "TempHome.h"
#include "TestDoubles.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

// The records, a throw-away program folder and the setup-file services over them, with every
// report and units label recorded.
struct SetupBench {
    TempHome home;
    AppPaths paths{home.path(), {}};
    SystemState state;
    ScriptedPrompts prompts;
    ErrorReporter errors{state.FileAccessed, prompts};
    RecordingUnitsLabel units;
    QStringList& unitLabels = units.texts;
    SetupFile setupFile{state.Settings,     state.Tools, state.Part, state.Run, state.Interpreter,
                        state.FileAccessed, units,       errors,     paths};
    DefaultSetup defaults{state.Settings, state.FileAccessed, setupFile, errors, paths};

    QString dataFile(const QString& name) const { return home.file(name); }

    void writeBytes(const QString& name, const QByteArray& bytes) const {
        QFile f(dataFile(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }

    QByteArray readBytes(const QString& name) const {
        QFile f(dataFile(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    // The texts of the message boxes shown so far.
    QStringList reports() const {
        QStringList texts;
        for (const auto& box : prompts.boxes)
            texts << box.text;
        return texts;
    }
};

// Fills the records with the values of tests/fixtures/sample.kvs.
void fillSampleRecords(SystemState& state, const QString& dataFolder);
