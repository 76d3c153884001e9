#pragma once

#include <cstdint>
#include <QString>
#include <vector>

// A TECO 7300CV default parameter file: text items ("GG-PP value;comment", the value in the
// register's own units, a decimal point only for the reader) after the section
// "[PARAMETERS 7300CV]". The whole file is checked before anything is written, so a bad line
// cannot leave the drive half set up.
struct DriveParameter {
    int line = 0; // 1-based line of the file
    uint8_t reg = 0;
    uint16_t value = 0;
};

struct DriveParameterFile {
    std::vector<DriveParameter> parameters;
    bool ok = true;
    int badLine = 0; // the first bad line, when not ok
    QString problem; // what is wrong with it, for the operator
};

DriveParameterFile readDriveParameterFile(const QString& text);

// The drive register of a group and parameter; -1 for the groups that are not written (13, 15
// and above 15).
int driveParameterRegister(int group, int parameter);
