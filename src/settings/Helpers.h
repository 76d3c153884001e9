#pragma once

#include <cstdint>
#include <QString>

class AppPaths;
class FormRegistry;
class OperatorPrompts;
class PrinterInfo;
class StatusSink;

// Sets one panel of the main window's status bar (1 = tool and notes, 2 = "STATUS: " texts).
void SetStatusPanel(StatusSink& status, int16_t panelIndex, const QString& text);

// Reads a decimal number whatever the system's number settings: digits build the whole part,
// one "." starts the fraction, "-" counts only while the value is still 0, everything else is
// skipped ("1,5" gives 15, "X12.5Y" gives 12.5).
double ParseDecimal(const QString& text);

// Proper case for an upper-case tool description, keeping abbreviations such as "NC" and "III".
QString ToProperCase(const QString& text);

// 1 when the file may be written (it does not exist, or the operator said Yes), 2 for No.
int16_t ConfirmOverwrite(OperatorPrompts& prompts, const QString& fileName);

bool IsFormLoaded(const FormRegistry& forms, const QString& formName);

// Deletes "temp2.dat" in the program folder when it exists.
void DeleteTemp2Dat(const AppPaths& paths);

bool PrinterAvailable(const PrinterInfo& printers);

// Text left-aligned in a field of `width` blanks, cut to `width` when longer.
QString PadRight(const QString& text, int32_t width);

// Only the characters "0" to "9" of the text, in their order.
QString DigitsOnly(const QString& text);

// A divisor that is never exactly zero: 0 becomes 1E-07, which no display or step count sees.
inline float NonZero(float value) {
    return value == 0.0f ? 1e-07f : value;
}
