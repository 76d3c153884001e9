#include "platform/AppPaths.h"
#include "settings/ErrorNumbers.h"
#include "settings/ErrorReporter.h"
#include "settings/MachineSettings.h"
#include "settings/PartSetup.h"
#include "settings/SetupFile.h"
#include "settings/SetupItems.h"
#include "settings/SetupKeys.h"
#include "settings/SetupValues.h"
#include "settings/TextCodec.h"
#include "settings/ToolTable.h"
#include "settings/VbValue.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString line(const QString& key, const QString& value) {
    // Quoting keeps a comma or quote inside a value from ending it, or from starting a key of its
    // own, when the file is read back.
    return quoteSetupItem(key + QStringLiteral(" =") + value);
}
} // namespace

bool SetupFile::write(const QString& path, const QString& fileName, const QString& label) {
    QStringList lines;
    // A drive the session gave up is still the one the operator's set-up names; stored as
    // "none", the next start would have no spindle drive.
    const bool keepGivenUpDrive = sorvexGivenUp_ && *sorvexGivenUp_ && !settings_.Teco7300CVSpindle;
    const int16_t driveInUse = settings_.SerialSpindleControl;
    if (keepGivenUpDrive)
        settings_.SerialSpindleControl = 1;
    for (const SetupKey& key : setupScalarKeys(settings_, part_, tools_))
        lines << line(QLatin1String(key.key), formatSetupValue(key));
    settings_.SerialSpindleControl = driveInUse;

    for (int n = 1; n <= 6; ++n)
        lines << line(QStringLiteral("measured jog move") + QString::number(n),
                      plainSingle(settings_.MeasuredJogMove[static_cast<size_t>(n - 1)]));

    for (int16_t n = 1; n <= 8; ++n) {
        settings_.SetupOutputNumber = n;
        const auto o = static_cast<size_t>(n);
        lines << line(QStringLiteral("output number"), QString::number(n));
        lines << line(QStringLiteral("output name"), settings_.OutputName[o]);
        lines << line(QStringLiteral("delay after on"), plainSingle(settings_.DelayAfterOn[o]));
        lines << line(QStringLiteral("delay after off"), plainSingle(settings_.DelayAfterOff[o]));
    }

    for (int t = 1; t <= tools_.ToolCount; ++t) {
        lines << line(QStringLiteral("tool number"), QString::number(t));
        if (t >= ToolTable::kSize) {
            // The table has no entry for it: every value line of the group fails.
            for (int k = 0; k < 8; ++k)
                errors_.ReportError(Err::SubscriptOutOfRange, label);
            continue;
        }
        const auto i = static_cast<size_t>(t);
        lines << line(QStringLiteral("tool name"), tools_.ToolName[i]);
        lines << line(QStringLiteral("tool picture filename"),
                      writtenPicturePath(tools_.ToolPictureFilename[i]));
        lines << line(QStringLiteral("x tool offset"), strSingle(tools_.XToolOffset[i]));
        lines << line(QStringLiteral("z tool offset"), strSingle(tools_.ZToolOffset[i]));
        lines << line(QStringLiteral("tool nose radius"), strSingle(tools_.ToolNoseRadius[i]));
        lines << line(QStringLiteral("x cut point"), strInt(tools_.XCutPoint[i]));
        lines << line(QStringLiteral("y cut point"), strInt(tools_.YCutPoint[i]));
        lines << line(QStringLiteral("tool rotation"), strInt(tools_.ToolRotation[i]));
    }

    if (fileName.isEmpty()) {
        errors_.ReportSaveFailure(path, WriteFailure::Other);
        return false;
    }
    // The old file stays whole unless the new one is written completely.
    WriteFailure why = WriteFailure::Other;
    if (!writeCp1252File(path, joinCrLf(lines), &why)) {
        errors_.ReportSaveFailure(path, why);
        return false;
    }
    settings_.ParametersChanged = 0;
    return true;
}

QString SetupFile::writtenPicturePath(const QString& path) const {
    // Pictures in the program folder are stored by their name there, so the file stays valid
    // when the folder moves.
    const QString folder = paths_.dataFolder() + QLatin1Char('/');
    if (path.startsWith(folder))
        return path.mid(folder.size());
    return path;
}
