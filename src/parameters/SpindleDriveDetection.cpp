/*
 * Detection walks the four baud rates, each with the three line settings, and reopens the chosen
 * drive's link for every pair. The first pair the drive answers on is put to the operator: Yes
 * keeps it and writes it into the machine settings, No goes on to the next pair, and Cancel closes
 * the link and ends the search. The link flags SorvexOnline and Teco7300CVPresent record each
 * try's answer, and together with Teco7300CVSpindle they decide whether Write Default VFD Settings
 * may run. DriveLinksForDetection only forwards these calls to the Sorvex and Teco links.
 */
#include "parameters/SpindleDriveDetection.h"

#include "links/SerialDriveLine.h"
#include "links/SorvexDriveLink.h"
#include "links/SpindleDrive.h"
#include "links/TecoDriveLink.h"
#include "platform/EventPump.h"
#include "platform/OperatorPrompts.h"
#include "settings/MachineSettings.h"
#include "settings/MachineWait.h"

void DriveLinksForDetection::svCloseComm() {
    sorvex_.CloseComm();
}

int32_t DriveLinksForDetection::svInitComm(int32_t commPort, const QString& baud,
                                           const QString& settings) {
    // The link's InitComm is handed local copies, so nothing it does to them reaches the caller's
    // strings.
    QString usedBaud = baud, usedLine = settings;
    return sorvex_.InitComm(commPort, usedBaud, usedLine);
}

void DriveLinksForDetection::Teco7300_CloseComm() {
    teco_.CloseComm();
}

bool DriveLinksForDetection::Teco7300_InitComm(int16_t commPort, const QString& baud,
                                               const QString& settings) {
    QString usedBaud = baud, usedLine = settings;
    return teco_.InitComm(commPort, usedBaud, usedLine);
}

void DriveLinksForDetection::Teco7300_WriteDefaults(const QString& fileName) {
    teco_.WriteDefaults(fileName);
}

SpindleDriveDetection::SpindleDriveDetection(Records records, DetectionLinks& links,
                                             OperatorPrompts& prompts, EventPump& events)
    : r_(records), links_(links), prompts_(prompts), events_(events) {}

const QStringList& SpindleDriveDetection::baudRates() {
    static const QStringList rates{QStringLiteral("4800"), QStringLiteral("9600"),
                                   QStringLiteral("19200"), QStringLiteral("38400")};
    return rates;
}

const QStringList& SpindleDriveDetection::lineSettings() {
    static const QStringList lines{QStringLiteral("N,8,1"), QStringLiteral("E,7,1"),
                                   QStringLiteral("O,7,1")};
    return lines;
}

// Takes at most nine leading digits, so the value always fits in an int32_t. For example "3 (USB)"
// gives 3, while "COM3" gives 0 because it starts with a letter.
int32_t SpindleDriveDetection::portNumber(const QString& portText) {
    const QString text = portText.trimmed();
    qsizetype digits = 0;
    while (digits < text.size() && digits < 9 && text.at(digits).isDigit())
        ++digits;
    return digits == 0 ? 0 : text.left(digits).toInt();
}

// Connected means both that the settings pick the Teco drive and that the link found it; either
// one alone is not enough.
bool SpindleDriveDetection::tecoConnected(const MachineSettings& settings,
                                          const SpindleDriveLink& drive) {
    return settings.Teco7300CVSpindle && drive.Teco7300CVPresent;
}

// Sorvex enables the fields and Get Settings but never Write Defaults. Teco enables Write Defaults
// only once it is connected.
SerialSpindleEnables SpindleDriveDetection::enablesFor(SerialSpindleChoice choice,
                                                       const MachineSettings& settings,
                                                       const SpindleDriveLink& drive) {
    switch (choice) {
    case SerialSpindleChoice::None:
        return {false, false, false};
    case SerialSpindleChoice::Sorvex:
        return {true, true, false};
    case SerialSpindleChoice::Teco:
        return {true, true, tecoConnected(settings, drive)};
    }
    // A value outside the three enumerators gets every control disabled.
    return {};
}

// Closes the link before opening it, so that each rate and line pair starts on a fresh link. Yes
// maps to Keep, No to Next, and any other answer to Cancel.
SpindleDriveDetection::Answer SpindleDriveDetection::tryOnce(SerialSpindleChoice choice,
                                                             int32_t port, const QString& baud,
                                                             const QString& settings) {
    QString question;
    if (choice == SerialSpindleChoice::Sorvex) {
        links_.svCloseComm();
        r_.drive.SorvexOnline = links_.svInitComm(port, baud, settings) == 1;
        if (!r_.drive.SorvexOnline)
            return Answer::None;
        question = QStringLiteral("The detection process determined the Sorvex 150 settings to "
                                  "be:\n\n       Baud Rate = ") +
                   baud + QStringLiteral("\n       Comm Settings = ") + settings;
    } else if (choice == SerialSpindleChoice::Teco) {
        // The flag reads false throughout the close and the reopen, not only after an open that
        // fails.
        r_.drive.Teco7300CVPresent = false;
        links_.Teco7300_CloseComm();
        r_.drive.Teco7300CVPresent = links_.Teco7300_InitComm(int16_t(port), baud, settings);
        if (!r_.drive.Teco7300CVPresent)
            return Answer::None;
        question = QStringLiteral("The detection process determined the Teco 7300CV settings to "
                                  "be:\n\n  Baud Rate = ") +
                   baud + QStringLiteral("  Comm Settings = ") + settings;
    } else {
        return Answer::None;
    }
    question += QStringLiteral("\n\nWould you like to keep these settings ?");
    const MsgAnswer a = prompts_.messageBox(question, MsgButtons::YesNoCancel, MsgIcon::Question,
                                            QStringLiteral("Detection Successful"));
    if (a == AnswerYes)
        return Answer::Keep;
    if (a == AnswerNo)
        return Answer::Next;
    return Answer::Cancel;
}

// Marks the spindle as detecting and shows the busy view for the whole search; both are undone
// just before returning, whatever the outcome.
SpindleDriveDetection::Outcome SpindleDriveDetection::GetSettings(SerialSpindleChoice choice,
                                                                  const QString& portText,
                                                                  const BusyView& busy) {
    if (busy)
        busy(true);
    r_.drive.SetSpindleDetecting(true);
    const int32_t port = portNumber(portText);
    MachineWait::turn<MachineWait::Turn::BetweenSteps>(events_);

    Outcome outcome;
    bool stop = false;
    // The rate loop is outer, so the tries run 4800 N,8,1, then 4800 E,7,1, and so on up to 38400
    // O,7,1: at most twelve tries.
    for (const QString& baud : baudRates()) {
        for (const QString& settings : lineSettings()) {
            const Answer a = tryOnce(choice, port, baud, settings);
            if (a == Answer::Keep) {
                MachineSettings& st = r_.settings;
                // Keeping one drive switches the other off, in both the settings and the link
                // flags, so at most one serial spindle stays selected.
                if (choice == SerialSpindleChoice::Sorvex) {
                    st.SerialSpindleControl = 1;
                    st.Teco7300CVSpindle = false;
                    r_.drive.Teco7300CVPresent = false;
                } else {
                    st.Teco7300CVSpindle = true;
                    st.SerialSpindleControl = 0;
                    r_.drive.SorvexOnline = false;
                }
                st.SerialSpindleBaudRate = baud;
                st.SerialSpindleCommSettings = settings;
                outcome.kind = Outcome::Kind::Kept;
                outcome.baud = baud;
                outcome.settings = settings;
            } else if (a == Answer::Cancel) {
                // A cancel closes the link it just opened, so no drive is left open.
                if (choice == SerialSpindleChoice::Sorvex) {
                    r_.drive.SorvexOnline = false;
                    links_.svCloseComm();
                } else {
                    r_.drive.Teco7300CVPresent = false;
                    links_.Teco7300_CloseComm();
                }
                outcome.kind = Outcome::Kind::Cancelled;
            } else if (a == Answer::None &&
                       r_.drive.Teco7300CVConnectionError == drive_line::kInvalidPort) {
                stop = true;
            }
            if (stop || a == Answer::Keep || a == Answer::Cancel)
                break;
        }
        // Leaves the rate loop once the operator kept or cancelled, or the port was refused.
        if (stop || outcome.kind != Outcome::Kind::NotFound)
            break;
    }
    // The message appears after all twelve tries fail, and also after an invalid-port stop, since
    // both leave the outcome NotFound.
    if (outcome.kind == Outcome::Kind::NotFound)
        prompts_.messageBox(
            QStringLiteral("The detection could not determine the Serial Spindle settings."),
            MsgButtons::OkOnly, MsgIcon::Information, QStringLiteral("Detection Not Successful"));

    // Worked out from the final state: a kept Teco result sets both Teco7300CVSpindle and
    // Teco7300CVPresent, so this is true, while a cancel clears Teco7300CVPresent, so it is false.
    outcome.writeDefaultsEnabled =
        choice == SerialSpindleChoice::Teco && tecoConnected(r_.settings, r_.drive);
    r_.drive.SetSpindleDetecting(false);
    if (busy)
        busy(false);
    return outcome;
}

void SpindleDriveDetection::WriteDefaultVfdSettings(const BusyView& busy) {
    // A refusal shows no busy view; the view covers only the write itself.
    if (!tecoConnected(r_.settings, r_.drive)) {
        prompts_.messageBox(QStringLiteral("Teco 7300 is not yet connected.\n\nPress \"Get "
                                           "Settings\" to connect."),
                            MsgButtons::OkOnly, MsgIcon::Exclamation);
        return;
    }
    if (busy)
        busy(true);
    links_.Teco7300_WriteDefaults(QString::fromLatin1(kDefaultsFile));
    if (busy)
        busy(false);
}
