// Writes a generated verification program: bench_generate_program <lines> <file>.
#include "ProgramGenerator.h"
#include "settings/TextCodec.h"

#include <cstdio>
#include <QString>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <lines> <file>\n", argv[0]);
        return 2;
    }
    // toInt gives 0 for text that is not a number, so "abc" is refused by the check below.
    const int lines = QString::fromLocal8Bit(argv[1]).toInt();
    if (lines < 1) {
        std::fprintf(stderr, "the line count must be a positive number\n");
        return 2;
    }
    // Returns 1 when writing the file fails and 2 for a usage error.
    return writeCp1252File(QString::fromLocal8Bit(argv[2]), GenerateVerifierProgram(lines)) ? 0 : 1;
}
