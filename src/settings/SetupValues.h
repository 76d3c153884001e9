#pragma once

#include "settings/SetupKeys.h"

#include <cstdint>
#include <QString>

// The value text of a key as the writer puts it after " =".
QString formatSetupValue(const SetupKey& key);

// Converts the value text of a line into the field by the key's kind. Returns 0, or the error
// number of a failed conversion (overflow, type mismatch), in which case the field keeps its
// value. Version keys are ignored; kinds with side effects elsewhere are the caller's business
// beyond storing the text or number.
int16_t readSetupValue(const QString& value, SetupKind kind, const SetupField& field);
