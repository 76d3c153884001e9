#pragma once

#include <QString>
#include <QStringList>

// What the program is started with. The communications logs cannot be asked for by holding
// keys while the program starts, so a switch asks for them instead:
//   --comm-log=Z,X,C   (any of the letters, any case: Z controller, X spindle drive, C driver)
// Every other argument belongs to the command line, which names a program file.
struct StartupArguments {
    // The command line without the switch, its arguments joined by blanks.
    QString commandLine;
    bool logController = false;
    bool logSpindle = false;
    bool logDriver = false;
};

// The arguments after the program's own name.
StartupArguments parseStartupArguments(const QStringList& arguments);

// A command line of at least two characters that begins and ends with a double quote loses
// those two quotes.
QString stripCommandLineQuotes(const QString& commandLine);

// The text a second start hands to the running copy, which has a working folder of its own: a
// relative path, quoted or not, becomes an absolute one (without quotes) against `folder`;
// anything else goes as it is.
QString handOverText(const QString& commandLine, const QString& folder);
