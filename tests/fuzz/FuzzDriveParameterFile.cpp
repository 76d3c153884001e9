// Fuzz target: a TECO default parameter file of any content, read as the program reads it
// (Windows-1252 text). A file is either whole and good or names a bad line; nothing may crash.
#include "FuzzInput.h"
#include "links/DriveParameterFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

int fuzzDriveParameterFile(const uint8_t* data, size_t size) {
    const DriveParameterFile f = readDriveParameterFile(fuzzText(data, size));
    if (f.ok != (f.badLine == 0) || (!f.ok && !f.parameters.empty()))
        std::abort();
    return 0;
}
