/*
 * Answers PrinterInfo's default-printer question through Qt's printer information.
 */
#pragma once

#include "platform/PrinterInfo.h"

class QtPrinterInfo final : public PrinterInfo {
public:
    std::optional<QString> defaultPrinterName() const override;
};
