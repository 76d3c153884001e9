#pragma once

#include <QString>
#include <QStringList>

class OperatorPrompts;
struct HandOverAnswer;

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

// What a second start tells the operator, who may have started it from a file manager and sees
// no terminal, once the running copy answered about the text it handed over: a file not taken
// is named with the reason in a box; one taken with a note (its file waits) says so. Returns the
// second start's exit code: 1 for a file not taken, else 0.
int tellHandOverOutcome(const QString& text, const HandOverAnswer& answer,
                        OperatorPrompts& prompts);
