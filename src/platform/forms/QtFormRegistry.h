#pragma once

#include "platform/FormRegistry.h"

// A window is loaded while a top-level widget with its form name as object name exists.
class QtFormRegistry final : public FormRegistry {
public:
    bool isLoaded(const QString& formName) const override;
};
