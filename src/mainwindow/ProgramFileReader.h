#pragma once

#include <cstdint>
#include <QString>
#include <QStringList>

// A part program file's text split into the line list the interpreter runs.
//
// A first line that holds nothing but one digit "0" to "3" (blanks around it allowed) is the
// legacy header of older files: it is not a program line, its digit's low bit is the tested
// flag, and with "0" or "1" one field after it is dropped and the rest is read as
// comma-delimited fields (a field in double quotes may hold commas, and ends with its line when
// its closing quote is missing there). Any other first line,
// even an empty one or one that starts with a digit, is program line 1, kept exactly as read;
// every later line is trimmed of blanks. CR LF, CR and a bare LF all end a line.
struct ParsedProgram {
    int16_t headerDigit = -1;   // 0 to 3 when the file has a legacy header, else -1
    qsizetype headerLength = 0; // characters of the header line with its line break
    QStringList lines;          // program lines 1, 2, ... in order
    QStringList metaLines;      // every element that began with "/", upper-cased, in order
};

ParsedProgram parseProgramFile(const QString& text);

// The text the editor shows for a file read into `parsed`: the same program as its line list,
// so that saving it unchanged runs the same lines. A file without a header shows as it is;
// with "2" or "3" the header line goes; with "0" or "1", whose fields are the program lines,
// each line shows on a line of its own.
QString programTextToShow(const ParsedProgram& parsed, const QString& text);

// The text without leading and trailing blanks (tabs and other white space stay).
QString trimBlanks(const QString& text);
