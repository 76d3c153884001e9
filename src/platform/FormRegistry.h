#pragma once

#include <QString>

// Which windows are loaded, by their form name (for example "frmToolChest").
class FormRegistry {
public:
    virtual ~FormRegistry() = default;
    virtual bool isLoaded(const QString& formName) const = 0;
};
