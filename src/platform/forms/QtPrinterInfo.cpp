/*
 * Reports the system's default printer name from Qt, or nothing when Qt reports none.
 */
#include "platform/forms/QtPrinterInfo.h"

#include <QPrinterInfo>

std::optional<QString> QtPrinterInfo::defaultPrinterName() const {
    const QString name = QPrinterInfo::defaultPrinterName();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}
