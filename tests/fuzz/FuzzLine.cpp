// One program line through the evaluator, the block tokenizer and the line decoder, each line
// of the input in turn so that modal state carries from one to the next.
#include "DecoderRig.h"
#include "FuzzInput.h"

#include <QCoreApplication>

namespace {

constexpr int kMaxLines = 8;
// The operator's Stop after this many moves of one line, so that endless cycles end.
constexpr size_t kMaxMoves = 2000;

void tokenize(DecoderRig& rig, const QString& line) {
    QString rest;
    QString letter;
    QString errors;
    QString text = line;
    // Each word takes at least one character off, so the loop ends; the bound is a backstop.
    for (int words = 0; !text.isEmpty() && words <= line.size(); ++words) {
        rig.tokenizer.GetNextWord(text, rest, true, letter, errors);
        text = rest;
    }
    rig.tokenizer.EvaluateBlockExpressions(line);
    rig.tokenizer.EvaluateBrackets(line);
    rig.tokenizer.CheckBlockSyntax(line);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList lines = fuzzText(data, size).split(QLatin1Char('\n'));
    if (lines.size() > kMaxLines)
        return -1;
    DecoderRig rig;
    rig.setProgram(lines);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        rig.sys.Run.CurrentLine = static_cast<int32_t>(i + 1);
        Evaluator evaluator = rig.evaluator();
        evaluator.Evaluate(line, true);
        evaluator.SetExpression(line);
        evaluator.Result();
        tokenize(rig, line);
        // The decoder ends the run on a stop or an error; each line starts as a running one.
        rig.sys.Run.ProgramRunning = -1;
        rig.sys.Interpreter.PendingError = 0;
        rig.sys.Interpreter.a2 = line;
        rig.moves.moves.clear();
        rig.moves.stopAfter = kMaxMoves;
        rig.moves.runToStop = &rig.sys.Run;
        rig.decoder.DecodeNC();
    }
    return 0;
}
