/*
 * Small free functions used across the settings code. Four of them work on text: parsing decimals,
 * proper-casing tool descriptions, padding and keeping digits. The others are thin wrappers over
 * the platform's status bar, prompts, form registry, paths and printer interfaces.
 */
#include "settings/Helpers.h"

#include "platform/AppPaths.h"
#include "platform/FormRegistry.h"
#include "platform/OperatorPrompts.h"
#include "platform/PrinterInfo.h"
#include "platform/StatusSink.h"

#include <cmath>
#include <QFile>
#include <QFileInfo>

void SetStatusPanel(StatusSink& status, int16_t panelIndex, const QString& text) {
    status.setPanelText(panelIndex, text);
}

// Tracing "-1.25": '-' comes while the value is 0, so the result is negated; '1' gives 1; '.'
// starts the fraction; '2' adds 0.2 and '5' adds 0.05, giving -1.25. A second '.' only keeps
// fraction mode, and in "5-" the '-' is ignored.
double ParseDecimal(const QString& text) {
    const QString t = text.trimmed();
    double value = 0;
    bool fraction = false;
    bool negative = false;
    int fractionDigit = 1;
    for (QChar c : t) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            const int digit = c.unicode() - '0';
            if (!fraction) {
                value = value * 10 + digit;
            } else {
                // The digit counter is a 16-bit value: past it the reading fails and gives 0.
                if (fractionDigit > 32767)
                    return 0;
                value = value + digit / std::pow(10.0, fractionDigit);
                ++fractionDigit;
            }
        } else if (c == QLatin1Char('.')) {
            fraction = true;
        } else if (c == QLatin1Char('-')) {
            if (value == 0)
                negative = true;
        }
    }
    return negative ? -value : value;
}

QString ToProperCase(const QString& text) {
    // Two leading blanks let every word-start window begin with a blank. The four trailing blanks
    // keep 5-character windows in range at the end, and the final trim removes the padding.
    const QString w = QStringLiteral("  ") + text + QStringLiteral("    ");
    // Positions count from 1, as the rules are written.
    auto window = [&w](qsizetype i, qsizetype n) { return w.mid(i - 1, n); };
    auto occursIn = [](const QString& win, const char* list) {
        return QString::fromLatin1(list).contains(win);
    };
    static const QString kKeepAfter = QStringLiteral("&+.-=#*[]()\\/\"<> ");
    QString out;
    // Starts at the second leading blank, so the first word is matched as a blank plus word.
    qsizetype i = 2;
    while (i <= w.size()) {
        if (occursIn(window(i, 5), " POB | DBA | III ")) {
            out += window(i, 5);
            i += 5;
        } else if (occursIn(window(i, 4), " AR | BR | AL | BL ")) {
            out += window(i, 4);
            i += 4;
        } else if (occursIn(window(i, 3), " II")) {
            out += window(i, 3);
            i += 3;
        } else if (occursIn(window(i, 4), " D'A")) {
            out += window(i, 4);
            i += 4;
        } else if (window(i, 3) == QLatin1String(" MC")) {
            // The letter after "MC" is copied as it is and the next letters follow it in lower
            // case, so " MCDONALD" gives " McDonald".
            out += QStringLiteral(" Mc") + window(i + 3, 1);
            i += 4;
        } else if (occursIn(window(i, 4), " NC | ND | NH | NJ | NM | NY | RI | SC | SD | WV ")) {
            out += window(i, 4);
            i += 4;
        } else {
            // Otherwise one character is copied. It keeps its case after a blank or listed
            // punctuation and is lowered after anything else. For example, "ACME NC TOOL" gives
            // "Acme NC Tool", with " NC " kept by the two-letter list.
            const QChar c = w[i - 1];
            out += kKeepAfter.contains(w[i - 2]) ? c : c.toLower();
            i += 1;
        }
    }
    return out.trimmed();
}

int16_t ConfirmOverwrite(OperatorPrompts& prompts, const QString& fileName) {
    // A file that does not exist returns 1 without asking.
    if (!QFileInfo::exists(fileName))
        return 1;
    const MsgAnswer answer = prompts.messageBox(QStringLiteral("File already exists! Overwrite?"),
                                                MsgButtons::YesNo, MsgIcon::Exclamation);
    return answer == AnswerYes ? 1 : 2;
}

bool IsFormLoaded(const FormRegistry& forms, const QString& formName) {
    return forms.isLoaded(formName);
}

void DeleteTemp2Dat(const AppPaths& paths) {
    const QString path = paths.filePath(QStringLiteral("temp2.dat"));
    // The existence test keeps a missing file from being treated as a removal.
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

bool PrinterAvailable(const PrinterInfo& printers) {
    return printers.defaultPrinterName().has_value();
}

QString PadRight(const QString& text, int32_t width) {
    // For example, "ab" with width 4 gives "ab  ", "abcdef" with width 3 gives "abc", and any
    // width below 1 gives an empty string.
    if (width < 1)
        return QString();
    QString out = text.left(width);
    out += QString(width - out.size(), QLatin1Char(' '));
    return out;
}

QString DigitsOnly(const QString& text) {
    QString out;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    }
    return out;
}
