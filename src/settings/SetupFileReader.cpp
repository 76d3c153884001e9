/*
 * Reads the setup file's "key =value" items into the machine settings, part setup and tool table.
 * read reports any open failure, applies the defaults, passes the text to readItems and then
 * derives values, so a missing file still leaves defaults behind. readItems tries each key as a
 * scalar, then a measured jog slot, a selector, and an output or tool field. The "output number"
 * and "tool number" items choose which entry the field items after them fill, so their order in
 * the file matters. Each non-zero error is reported under the caller's label, and reading goes on.
 */
#include "platform/AppPaths.h"
#include "settings/ErrorNumbers.h"
#include "settings/ErrorReporter.h"
#include "settings/InterpreterState.h"
#include "settings/MachineSettings.h"
#include "settings/PartSetup.h"
#include "settings/SetupFile.h"
#include "settings/SetupItems.h"
#include "settings/SetupKeys.h"
#include "settings/SetupValues.h"
#include "settings/TextCodec.h"
#include "settings/ToolTable.h"
#include "settings/VbValue.h"

#include <algorithm>
#include <QFileInfo>

namespace {
const QString kMeasuredJogMove = QStringLiteral("measured jog move");

// Element 0 to 5 for the keys "measured jog move1" to "measured jog move6", else -1.
int measuredJogIndex(const QString& key) {
    // The key must be exactly one character past the prefix, so "measured jog move" alone or
    // "measured jog move10" gives -1.
    if (key.size() != kMeasuredJogMove.size() + 1 || !key.startsWith(kMeasuredJogMove))
        return -1;
    const QChar digit = key.back();
    // Subtracting the code of '1' maps '1' to 0 and '6' to 5.
    return digit >= QLatin1Char('1') && digit <= QLatin1Char('6') ? digit.unicode() - '1' : -1;
}
} // namespace

void SetupFile::read(const QString& path, const QString& fileName, const QString& label) {
    // Set before opening, so it names the path even when the open fails.
    fileAccessed_ = path;
    std::optional<QString> text;
    int16_t openError = 0;
    if (fileName.isEmpty()) {
        openError = Err::BadFileName;
    } else {
        text = readCp1252File(path);
        if (!text)
            openError = QFileInfo::exists(path) ? Err::PathFileAccessError : Err::FileNotFound;
    }
    if (openError != 0)
        errors_.ReportError(openError, label);
    setReadDefaults();
    if (text) {
        // The file names the spindle drive afresh; one that leaves it out keeps the drive the
        // set-up named, a given-up one included.
        if (sorvexGivenUp_ && *sorvexGivenUp_) {
            *sorvexGivenUp_ = false;
            // SerialSpindleControl goes back to 1 only when Teco7300CVSpindle is off; the items
            // read next may still change it.
            if (!settings_.Teco7300CVSpindle)
                settings_.SerialSpindleControl = 1;
        }
        readItems(*text, label);
    }
    deriveAfterRead();
}

void SetupFile::readItems(const QString& text, const QString& label) {
    const std::vector<SetupKey> keys = setupScalarKeys(settings_, part_, tools_);
    int tool = 0;   // selected tool; -1 after a tool number that did not fit
    int output = 0; // selected output, likewise

    for (const QString& item : splitSetupItems(text)) {
        // An item without '=' is skipped with no error.
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // Keys match without regard to case or surrounding spaces; the value keeps its spaces for
        // the value parser.
        const QString key = item.left(eq).trimmed().toLower();
        const QString value = item.mid(eq + 1);
        int16_t error = 0;

        const auto scalar = std::find_if(keys.begin(), keys.end(), [&](const SetupKey& k) {
            return key == QLatin1String(k.key);
        });
        if (scalar != keys.end()) {
            error = readScalar(*scalar, value);
        } else if (const int jog = measuredJogIndex(key); jog >= 0) {
            error = readSetupValue(value, SetupKind::Float32, &settings_.MeasuredJogMove[jog]);
        } else if (key == QLatin1String("output number")) {
            if (const auto n = toInt16(vbVal(value))) {
                output = *n;
                // For example, "output number =3" makes the output name and delay items after it
                // fill element 3.
                settings_.SetupOutputNumber = *n;
            } else {
                error = Err::Overflow;
                // With -1, every output item after this one reports SubscriptOutOfRange until a
                // number that fits is read.
                output = -1;
            }
        } else if (key == QLatin1String("tool number")) {
            if (const auto n = toInt16(vbVal(value))) {
                tool = *n;
                // The highest tool read, so a table with gaps keeps its last tools.
                if (tool >= 1 && tool < ToolTable::kSize)
                    tools_.ToolCount = std::max<int16_t>(tools_.ToolCount, *n);
            } else {
                error = Err::Overflow;
                tool = -1;
            }
        } else if (const auto e = readOutputValue(key, value, output)) {
            error = *e;
        } else if (const auto e = readToolValue(key, value, tool)) {
            error = *e;
        } // "version" and keys of no use here are ignored
        if (error != 0)
            errors_.ReportError(error, label);
    }
}

int16_t SetupFile::readScalar(const SetupKey& key, const QString& value) {
    if (key.kind == SetupKind::Axis3Type)
        settings_.Axis3Type = 0;
    if (key.kind == SetupKind::Axis4Type)
        settings_.Axis4Type = 0;
    const int16_t error = readSetupValue(value, key.kind, key.field);
    if (key.kind == SetupKind::MaxDepth && error == 0) {
        // The interpreter gets the value as read, before a value above 30 is replaced by 1.01 in
        // the settings.
        interpreter_.MaxDepthPerPassUnits = settings_.MaxDepthPerPass;
        if (settings_.MaxDepthPerPass > 30)
            settings_.MaxDepthPerPass = 1.01f;
    }
    if (key.kind == SetupKind::Axis3Type) {
        if (settings_.Axis3TypeText == QLatin1String("turret"))
            settings_.Axis3Type = 1;
        else if (settings_.Axis3TypeText == QLatin1String("electric pulse turret"))
            settings_.Axis3Type = 2;
    }
    if (key.kind == SetupKind::Axis4Type) {
        if (settings_.Axis4TypeText == QLatin1String("rotary"))
            settings_.Axis4Type = 1;
        else if (settings_.Axis4TypeText == QLatin1String("spindle"))
            settings_.Axis4Type = 2;
    }
    return error;
}

std::optional<int16_t> SetupFile::readOutputValue(const QString& key, const QString& value,
                                                  int output) {
    const bool name = key == QLatin1String("output name");
    const bool on = key == QLatin1String("delay after on");
    if (!name && !on && key != QLatin1String("delay after off"))
        return std::nullopt;
    // Outputs 0 to 8 are accepted; the -1 left by a number that did not fit is out of range.
    if (output < 0 || output > 8)
        return Err::SubscriptOutOfRange;
    const auto o = static_cast<size_t>(output);
    if (name)
        return readSetupValue(value, SetupKind::TextLower, &settings_.OutputName[o]);
    return readSetupValue(value, SetupKind::Float32,
                          on ? &settings_.DelayAfterOn[o] : &settings_.DelayAfterOff[o]);
}

std::optional<int16_t> SetupFile::readToolValue(const QString& key, const QString& value,
                                                int tool) {
    struct ToolKey {
        const char* key;
        SetupKind kind;
        SetupField field;
    };
    const bool inRange = tool >= 0 && tool < ToolTable::kSize;
    // An out-of-range tool still builds the table at index 0, so the key can be recognised before
    // the range error is returned; no field is written in that case.
    const size_t t = inRange ? static_cast<size_t>(tool) : 0;
    const ToolKey toolKeys[] = {
        {"tool name", SetupKind::Text, &tools_.ToolName[t]},
        {"tool picture filename", SetupKind::TextLower, &tools_.ToolPictureFilename[t]},
        {"x tool offset", SetupKind::Float32, &tools_.XToolOffset[t]},
        {"z tool offset", SetupKind::Float32, &tools_.ZToolOffset[t]},
        {"tool nose radius", SetupKind::Float32, &tools_.ToolNoseRadius[t]},
        {"x cut point", SetupKind::Int16, &tools_.XCutPoint[t]},
        {"y cut point", SetupKind::Int16, &tools_.YCutPoint[t]},
        {"tool rotation", SetupKind::Int16, &tools_.ToolRotation[t]},
    };
    const auto found = std::find_if(std::begin(toolKeys), std::end(toolKeys),
                                    [&](const ToolKey& k) { return key == QLatin1String(k.key); });
    if (found == std::end(toolKeys))
        return std::nullopt;
    if (!inRange)
        return Err::SubscriptOutOfRange;
    const int16_t error = readSetupValue(value, found->kind, found->field);
    if (error == 0 && found->kind == SetupKind::TextLower)
        tools_.ToolPictureFilename[t] = storedPicturePath(tools_.ToolPictureFilename[t]);
    return error;
}

QString SetupFile::storedPicturePath(const QString& value) const {
    if (value.isEmpty())
        return value;
    QString p = value;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A path from the root is looked up from the root, whatever its letter case; when no such file
    // exists, or the path is not rooted, resolveStoredPath decides.
    if (p.startsWith(QLatin1Char('/'))) {
        // The name was stored lower-cased: find the file whatever the case of its folders.
        const QString found = AppPaths::findCaseInsensitive(QStringLiteral("/"), p.mid(1));
        if (QFileInfo::exists(found))
            return found;
    }
    return paths_.resolveStoredPath(p);
}
