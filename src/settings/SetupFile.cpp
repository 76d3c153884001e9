/*
 * Picks a read or a write by mode, works out where the setup file lies, and holds the values set
 * before a read and those derived after it. A read runs setReadDefaults, then the file's items,
 * then deriveAfterRead. UseDefaultsWithoutFile runs the same steps without any items. Every
 * SetupKVP call ends by refreshing the units label from Units.
 */
#include "settings/SetupFile.h"

#include "platform/AppPaths.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/PartSetup.h"
#include "settings/RunState.h"
#include "settings/ToolTable.h"

#include <QDir>

SetupFile::SetupFile(MachineSettings& settings, ToolTable& tools, PartSetup& part, RunState& run,
                     InterpreterState& interpreter, QString& fileAccessed, UnitsLabel& unitsLabel,
                     ErrorReporter& errors, const AppPaths& paths)
    : settings_(settings), tools_(tools), part_(part), run_(run), interpreter_(interpreter),
      fileAccessed_(fileAccessed), unitsLabel_(unitsLabel), errors_(errors), paths_(paths) {}

bool SetupFile::SetupKVP(const QString& mode, const QString& fileName, const QString& folder) {
    const QString label =
        QStringLiteral("SetupKVP (") + mode + QStringLiteral(", ") + fileName + QStringLiteral(")");
    // Stays true for a read or an unknown mode; only a write can make it false.
    bool written = true;
    if (mode == QLatin1String("L"))
        read(setupFilePath(fileName, folder), fileName, label);
    else if (mode == QLatin1String("S"))
        written = write(setupFilePath(fileName, folder), fileName, label);
    // Runs after either mode, so the label follows any Units a read has just set.
    showUnits();
    return written;
}

bool SetupFile::SaveAndReload(const QString& fileName) {
    // Read back after a failed write, the old file would take the operator's edits away.
    if (!SetupKVP(QStringLiteral("S"), fileName, QString())) {
        settings_.ParametersChanged = -1;
        return false;
    }
    // The result is not checked because it can only be false after a write.
    SetupKVP(QStringLiteral("L"), fileName, QString());
    return true;
}

void SetupFile::UseDefaultsWithoutFile() {
    setReadDefaults();
    deriveAfterRead();
    showUnits();
}

QString SetupFile::setupFilePath(const QString& fileName, const QString& folder) const {
    QString dir = folder;
    // Backslashes become slashes so that Qt's path functions see a single separator.
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Only a full path names a folder of its own; anything else means the program folder, as a
    // drive-less folder always has.
    if (dir.isEmpty() || !QDir::isAbsolutePath(dir))
        return paths_.filePath(fileName);
    return AppPaths::findCaseInsensitive(QDir::cleanPath(dir), fileName);
}

QString SetupFile::unitsLabelText(const QString& units) {
    // The comparison ignores case, so "i" and "I" both give "IN"; anything else, including an
    // empty string, gives "mm".
    return units.toUpper() == QLatin1String("I") ? QStringLiteral("IN") : QStringLiteral("mm");
}

void SetupFile::setReadDefaults() {
    settings_.ParametersChanged = 0;
    // A fresh read starts on output 0, whatever an earlier file selected last.
    settings_.SetupOutputNumber = 0;
    tools_.ToolCount = 0;
    settings_.ExtraCommDelay = 0.003f;
    settings_.PromptReturnToStart = true;
    run_.SkipComments = -1;
}

void SetupFile::deriveAfterRead() {
    // These two are recomputed from CardType and Units, whatever the file held for them.
    settings_.BoardMaxRate = boardMaxRateFor(settings_.CardType);
    if (tools_.DefaultTool < 0)
        tools_.DefaultTool = 0;
    settings_.UnitsScale = unitsScaleFor(settings_.Units);
    // A zero, whether read or left over, is replaced by a fallback: 0.1 for each distance, -1 for
    // ZOrigin and XPolarity, 1 for ZPolarity.
    if (settings_.XDistance == 0)
        settings_.XDistance = 0.1f;
    if (settings_.ZDistance == 0)
        settings_.ZDistance = 0.1f;
    if (part_.ZOrigin == 0)
        part_.ZOrigin = -1;
    if (settings_.XPolarity == 0)
        settings_.XPolarity = -1;
    if (settings_.ZPolarity == 0)
        settings_.ZPolarity = 1;
}

void SetupFile::showUnits() {
    unitsLabel_.showUnits(unitsLabelText(settings_.Units));
}
