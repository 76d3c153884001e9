#pragma once

#include <QString>
#include <optional>

class PrinterInfo {
public:
    virtual ~PrinterInfo() = default;
    // The default printer's name; std::nullopt when no printer can be reached.
    virtual std::optional<QString> defaultPrinterName() const = 0;
};
