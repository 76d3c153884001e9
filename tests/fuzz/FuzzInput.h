#pragma once

#include "settings/TextCodec.h"

#include <cstddef>
#include <cstdint>
#include <QByteArray>
#include <QString>

// The fuzzer's bytes as the text a program or setup file of that content would give: files are
// read as Windows-1252, so every byte sequence is some text.
inline QString fuzzText(const uint8_t* data, size_t size) {
    return fromCp1252(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
}
