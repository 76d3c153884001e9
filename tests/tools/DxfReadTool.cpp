// Reads one DXF file as the import does, converts it when it is a drawing and says what came of
// it on one line. With --address-space-mb N the process may map only N megabytes more than it
// has when the reading starts, so that a test can see the reader run out of memory; without it,
// /usr/bin/time -v measures what a read and a conversion take.
#include "tools/DxfReader.h"
#include "tools/DxfToGcode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace {

// The process's mapped size in bytes, or 0 when it cannot be told.
unsigned long long mappedBytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmSize:") {
            unsigned long long kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

// The stack grows into new mappings too; it is grown before the limit so that the reading's
// calls cannot hit it.
[[gnu::noinline]] void growStack() {
    volatile char pad[512 * 1024];
    std::memset(const_cast<char*>(pad), 1, sizeof pad);
}

} // namespace

int main(int argc, char** argv) {
    unsigned long long extraMegabytes = 0;
    int arg = 1;
    if (argc == 4 && std::strcmp(argv[1], "--address-space-mb") == 0) {
        extraMegabytes = std::strtoull(argv[2], nullptr, 10);
        arg = 3;
    }
    if (arg + 1 != argc) {
        std::fprintf(stderr, "usage: %s [--address-space-mb N] file.dxf\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[arg]);
    if (extraMegabytes > 0) {
        growStack();
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = mappedBytes() + extraMegabytes * 1024 * 1024;
        if (mappedBytes() == 0 || setrlimit(RLIMIT_AS, &limit) != 0) {
            std::perror("setrlimit");
            return 2;
        }
    }
    const DxfReadResult read = readDxfFile(path);
    if (!read.drawing) {
        std::printf("problem: %s\n", read.problem.toUtf8().constData());
        return 0;
    }
    const DxfProgram program = convertDxfToGcode(*read.drawing, {4.0f, 1.0f, 100});
    if (!program.failure.isEmpty())
        std::printf("drawing: %zu entities; conversion stopped: %s\n",
                    read.drawing->entities.size(), program.failure.toUtf8().constData());
    else
        std::printf("drawing: %zu entities; program of %lld bytes\n", read.drawing->entities.size(),
                    static_cast<long long>(program.text.size()));
    return 0;
}
