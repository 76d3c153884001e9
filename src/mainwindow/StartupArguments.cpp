/*
 * Turns the program's arguments into log switches and a command line, and prepares the file name
 * that a second start hands to the running copy. stripCommandLineQuotes is shared by handOverText
 * and tellHandOverOutcome, so the name in a message matches the one handed over.
 */
#include "mainwindow/StartupArguments.h"

#include "platform/AppInfo.h"
#include "platform/OperatorPrompts.h"
#include "platform/SingleInstance.h"

#include <QDir>
#include <QFileInfo>

namespace {
constexpr QLatin1String kCommLogSwitch("--comm-log=");
}

StartupArguments parseStartupArguments(const QStringList& arguments) {
    StartupArguments result;
    QStringList rest;
    for (const QString& argument : arguments) {
        // The switch may be given more than once; each adds its letters, and none clears a letter
        // already set.
        if (!argument.startsWith(kCommLogSwitch)) {
            rest << argument;
            continue;
        }
        const QStringList letters =
            argument.mid(kCommLogSwitch.size()).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& letter : letters) {
            // Example: "--comm-log=z, x,,Q" splits into "z", " x" and "Q". Trimmed and
            // upper-cased, these set the controller and spindle logs, and Q is ignored.
            const QString l = letter.trimmed().toUpper();
            if (l == QLatin1String("Z"))
                result.logController = true;
            else if (l == QLatin1String("X"))
                result.logSpindle = true;
            else if (l == QLatin1String("C"))
                result.logDriver = true;
        }
    }
    // Arguments are rejoined with single blanks, so a name containing runs of blanks does not come
    // back as it was.
    result.commandLine = rest.join(QLatin1Char(' '));
    return result;
}

QString stripCommandLineQuotes(const QString& commandLine) {
    // A lone quote has size 1 and is kept.
    if (commandLine.size() >= 2 && commandLine.startsWith(QLatin1Char('"')) &&
        commandLine.endsWith(QLatin1Char('"')))
        return commandLine.mid(1, commandLine.size() - 2);
    return commandLine;
}

QString handOverText(const QString& commandLine, const QString& folder) {
    const QString path = stripCommandLineQuotes(commandLine.trimmed());
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return commandLine;
    const QString absolute = QDir(folder).absoluteFilePath(path);
    // "./" and "../" are taken out unless a symbolic link makes the shorter form another file.
    const QString clean = QDir::cleanPath(absolute);
    // The folder as the system resolves it, links first and ".." after them (Qt's own
    // absolute forms take ".." out before looking at links).
    const auto realFolder = [](const QString& p) {
        return QFileInfo(p.left(p.lastIndexOf(QLatin1Char('/')) + 1)).canonicalFilePath();
    };
    // Example: folder /data/work and path ../a.nc give /data/work/../a.nc and /data/a.nc. If work
    // were a link elsewhere, the folders would resolve differently and the longer form would be
    // kept. canonicalFilePath is empty for a missing folder, so two missing folders compare equal
    // and the clean form goes.
    return realFolder(clean) == realFolder(absolute) ? clean : absolute;
}

int tellHandOverOutcome(const QString& text, const HandOverAnswer& answer,
                        OperatorPrompts& prompts) {
    const QString title = QString::fromLatin1(kAppTitle);
    const QString file = stripCommandLineQuotes(text.trimmed());
    if (!answer.taken) {
        prompts.messageBox(file + QStringLiteral(" was not opened: ") + answer.reason +
                               QLatin1Char('.'),
                           MsgButtons::OkOnly, MsgIcon::Exclamation, title);
        return 1;
    }
    // An empty reason means a plain success and no box.
    if (!answer.reason.isEmpty())
        prompts.messageBox(file + QLatin1Char(' ') + answer.reason + QLatin1Char('.'),
                           MsgButtons::OkOnly, MsgIcon::Information, title);
    return 0;
}
