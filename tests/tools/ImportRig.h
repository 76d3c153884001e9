#pragma once

#include "DxfFixtures.h"
#include "platform/AppPaths.h"
#include "settings/ErrorReporter.h"
#include "settings/MachineSettings.h"
#include "settings/PartSetup.h"
#include "TempHome.h"
#include "TestDoubles.h"
#include "tools/DxfImport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <optional>

class RecordingHost final : public DxfImportHost {
public:
    bool loadConvertedProgram(const QString& path) override {
        loaded << path;
        return true;
    }
    void refitToolPath() override { ++refits; }
    QStringList loaded;
    int refits = 0;
};

// One opening of the import over a data folder with "DXF" and "cnc" folders, tool start Z 4,
// X 1, inch units, scripted dialogs and a host that records what it is asked.
struct ImportRig {
    ImportRig() {
        QDir(home.path()).mkdir(QStringLiteral("DXF"));
        QDir(home.path()).mkdir(QStringLiteral("cnc"));
        part.ZStartPos = 4;
        part.XStartPos = 1;
        settings.Units = QStringLiteral("I");
    }
    // A copy of a fixture under the given name in the data folder's DXF folder.
    QString drawing(const char* fixture, const QString& name) {
        const QString path = home.file(QStringLiteral("DXF/") + name);
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(dxfFixture(fixture), path));
        return path;
    }
    bool open(const QString& path) {
        dialog.answer(path);
        return import.OpenDrawing();
    }
    QString cncFile(const QString& name) { return home.file(QStringLiteral("cnc/") + name); }
    // Converts at feed "10" into the answered file; the conversion's warning box (or its note
    // of the drawing's unit alone) goes to warning, every other box's text to error.
    std::optional<QString> convert(QString& warning, QString& error) {
        const std::optional<QString> written = import.ConvertToGcode(QStringLiteral("10"));
        for (const auto& box : prompts.boxes) {
            if (box.title == QLatin1String("DXF Conversion Error") ||
                (box.icon == MsgIcon::Information &&
                 box.text.startsWith(QLatin1String("The drawing's lengths are in "))))
                warning = box.text;
            else
                error += box.text;
        }
        return written;
    }

    TempHome home;
    AppPaths paths{home.path(), {}};
    PartSetup part;
    MachineSettings settings;
    QString fileAccessed;
    ScriptedFileDialog dialog;
    ScriptedPrompts prompts;
    ErrorReporter errors{fileAccessed, prompts};
    RecordingHost host;
    DxfImport import{{part, settings, fileAccessed, paths, dialog, prompts, errors, host}};
};
