#pragma once

#include <array>
#include <cstdint>
#include <QString>
#include <QStringView>

class ErrorReporter;
class EventPump;
class RunDisplay;
struct InterpreterState;
struct MachineSettings;
struct MachineState;
struct RunState;

// Finds the words of a program line (a capital letter and the value text up to the next capital)
// and reads the coordinate and parameter words into the shared records.
class WordReader {
public:
    WordReader(InterpreterState& state, MachineState& machine, RunState& run,
               const MachineSettings& settings, EventPump& pump, RunDisplay& display,
               ErrorReporter& errors);

    // 1-based position of the first ch outside parentheses and "#" names, or 0; a "/" ends the
    // search. Window events run after each character scanned. Repeated look-ups in the same line
    // text are answered from one scan of it.
    int32_t FindCodeChar(const QString& line, QChar ch);
    // Whether the line holds a word: a capital outside parentheses and "#" names.
    bool CarriesWord(const QString& line);
    // The same for a part of a line, always scanned.
    int32_t ScanCodeChar(QStringView line, QChar ch);

    // Position of the first capital after pos, or the length plus 1; 0 when pos is 0 or at or
    // beyond the last character.
    static int32_t NextLetterPos(int32_t pos, QStringView line);
    // The number after the first letter anywhere in the line (both upper-cased), rounded; the
    // number ends at a blank. -1 when the letter is absent. A value beyond 16 bits sets
    // InterpreterState::PendingError (overflow) and gives 0.
    int16_t GetWordValue(QChar letter, QStringView line);

    // Reads the I, L, K, Q, R, A, F, T, X and Z words of a2.
    void ReadVars();

private:
    bool wordText(QChar letter, QStringView& text);
    void buildIndex(const QString& line);

    InterpreterState& state_;
    MachineState& machine_;
    RunState& run_;
    const MachineSettings& settings_;
    EventPump& pump_;
    RunDisplay& display_;
    ErrorReporter& errors_;

    // First-match positions of every ASCII character in indexedLine_.
    QString indexedLine_;
    bool indexValid_ = false;
    std::array<int32_t, 128> firstAt_{};
};
