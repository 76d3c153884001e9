#pragma once

#include "interpreter/SystemVariables.h"

#include <QString>
#include <QStringView>

class BlockTokenizer;
class ErrorReporter;
class OperatorPrompts;
class ProgramStopper;
class WordReader;
struct InterpreterState;

// The 50 program variables: assignment on G28 lines, substitution of "(NAME)" by its value in
// lines and stop messages, the read-only system variables and the inline multiplication.
class ProgramVariables {
public:
    // How PreDecodeVariables treats a text: the right-hand side of a line's assignment, or a stop
    // message, where undefined names stay as written.
    enum class Mode { Line, Message };

    ProgramVariables(InterpreterState& state, const SystemVariableSources& sources,
                     WordReader& words, BlockTokenizer& tokenizer, OperatorPrompts& prompts,
                     ProgramStopper& stopper, ErrorReporter& errors);

    // System variables first, then the user slots 1..50, names compared upper-cased. Unknown:
    // unless silent, "Variable not defined:  " + name; notFound is set and the value is 0.
    // A failure (current tool outside the table) sets InterpreterState::PendingError.
    float GetSystemVariable(const QString& name, bool silent, bool& notFound);
    // Stores into the first slot that holds exactly this name or is empty; nothing when full.
    void SetVarByName(const QString& name, float value);
    // The assignment "(NAME)=value" of the G28 line in a2.
    void SetCNCVar();
    // Replaces the names in parentheses after the first key character (empty key: "="), then
    // the bracket expressions there.
    void PreDecodeVariables(QString& line, QStringView key, Mode mode);
    // Replaces every "(NAME)" in a2 by its value.
    void DecodeVariables();
    // Replaces "number*number" in the line by the product.
    void EvalInlineArithmetic(QString& line);
    // The text between the first "(" and the first ")" when the "(" comes first, else empty.
    static QString GetParenContent(const QString& text);
    // ParsePosition := the first "=" of a2 from ParsePosition on, or 0.
    void FindEqualsSign();
    // Moves ParsePosition by at least one, up to the next blank of a2 or past its end.
    void SkipToSpace();

    // Value texts as substituted: DecodeVariables form, and PreDecodeVariables form.
    static QString DecodedValueText(float value);
    static QString PreDecodedValueText(float value);

private:
    void warn(const QString& text);
    void stopWith(const QString& text);

    InterpreterState& state_;
    SystemVariableSources sources_;
    WordReader& words_;
    BlockTokenizer& tokenizer_;
    OperatorPrompts& prompts_;
    ProgramStopper& stopper_;
    ErrorReporter& errors_;
};
