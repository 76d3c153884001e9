/*
 * Turns the text of a drive parameter file into a list of register and value pairs, and maps a
 * group and parameter number to a drive register. Each line is split at commas and each item has
 * its leading blanks and one pair of quotes removed. Items count only after the one that begins
 * with the section marker. After that, only items shaped like "GG-" are checked, and the first bad
 * one empties the list and records its line and problem.
 */
#include "links/DriveParameterFile.h"

#include <QStringList>

namespace {

const QString kSection = QStringLiteral("[PARAMETERS 7300CV]");

// The ASCII test is there because QChar::isDigit also accepts digits of other scripts.
bool twoDigits(const QString& s, int from) {
    return s.size() >= from + 2 && s.at(from).isDigit() && s.at(from + 1).isDigit() &&
           s.at(from).unicode() < 128 && s.at(from + 1).unicode() < 128;
}

// An item that begins like "GG-" is meant as a parameter: anything wrong with it is an error,
// not a note to skip.
bool looksLikeParameter(const QString& item) {
    return item.size() >= 3 && twoDigits(item, 0) && item.at(2) == QLatin1Char('-');
}

// Only leading blanks are dropped, and only one pair of quotes that encloses the whole rest is
// removed.
QString unquoted(QString item) {
    while (!item.isEmpty() && item.at(0) == QLatin1Char(' '))
        item.remove(0, 1);
    if (item.size() >= 2 && item.startsWith(QLatin1Char('"')) && item.endsWith(QLatin1Char('"')))
        item = item.mid(1, item.size() - 2);
    return item;
}

} // namespace

// Most groups are a fixed offset, but some parameters jump to their own registers: group 2
// parameter 4 gives 153, parameter 6 gives 22 and parameter 3 gives 20.
int driveParameterRegister(int group, int p) {
    switch (group) {
    case 0:
        return p;
    case 1:
        return 9 + p;
    case 2:
        if (p == 4)
            return 149 + p;
        if (p == 8)
            return 146 + p;
        if (p >= 5 && p <= 7)
            return 16 + p;
        return 17 + p;
    case 3:
        return (p >= 23 && p <= 29 ? 121 : 24) + p;
    case 4:
        return (p == 6 ? 151 : 47) + p;
    case 5:
        if (p == 9)
            return 142 + p;
        if (p == 7)
            return 54 + p;
        if (p == 8)
            return 52 + p;
        if (p == 10 || p == 11)
            return 148 + p;
        return 53 + p;
    case 6:
        return 62 + p;
    case 7:
        return 71 + p;
    case 8:
        return 77 + p;
    case 9:
        return 83 + p;
    case 10:
        return 99 + p;
    case 11:
        return 109 + p;
    case 12:
        return (p == 7 || p == 8 ? 148 : 117) + p;
    case 14:
        return 129 + p;
    default:
        return -1;
    }
}

DriveParameterFile readDriveParameterFile(const QString& text) {
    DriveParameterFile out;
    // Returns a copy of out with the list cleared, so no pair from before the bad line survives.
    const auto bad = [&out](int line, const QString& problem) {
        out.ok = false;
        out.badLine = line;
        out.problem = problem;
        out.parameters.clear();
        return out;
    };
    bool inSection = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const int lineNo = i + 1;
        for (const QString& raw : line.split(QLatin1Char(','))) {
            const QString item = unquoted(raw);
            if (!inSection) {
                // Once set, this stays true. The marker's own item is skipped.
                inSection = item.left(kSection.size()) == kSection;
                continue;
            }
            if (!looksLikeParameter(item))
                continue; // notes, blank items and other sections' text
            const int semicolon = item.indexOf(QLatin1Char(';'));
            // The semicolon must stand at index 7 or later, leaving at least one value character
            // at index 6, as in "01-02 5;x".
            if (item.size() < 8 || semicolon < 7)
                return bad(lineNo, QStringLiteral("not of the form GG-PP value;comment"));
            if (!twoDigits(item, 3))
                return bad(lineNo, QStringLiteral("the parameter number is not two digits"));
            const QString valueText = item.mid(6, semicolon - 6).trimmed();
            QString digits;
            // Points and blanks are dropped, not read: "12.5" becomes 125.
            for (const QChar c : valueText) {
                if (c.isDigit() && c.unicode() < 128)
                    digits.append(c);
                else if (c != QLatin1Char('.') && c != QLatin1Char(' '))
                    return bad(lineNo, QStringLiteral("the value is not a number"));
            }
            if (digits.isEmpty())
                return bad(lineNo, QStringLiteral("the value is missing"));
            bool okNumber = false;
            // More than nine digits are forced above the limit, so the conversion cannot overflow.
            const qulonglong value = digits.size() > 9 ? 70000 : digits.toULongLong(&okNumber);
            if (value > 65535)
                return bad(lineNo, QStringLiteral("the value is above 65535"));
            const int group = item.left(2).toInt();
            const int parameter = item.mid(3, 2).toInt();
            const int reg = driveParameterRegister(group, parameter);
            if (reg < 0)
                continue; // groups the drive keeps as they are
            out.parameters.push_back({lineNo, uint8_t(reg), uint16_t(value)});
        }
    }
    return out;
}
