#pragma once

#include <QString>

// Where controller and drive traffic is copied for the operator: text sent (Txd) and text
// received (Rxd).
class CommLogSink {
public:
    virtual ~CommLogSink() = default;
    virtual void Txd(const QString& text) = 0;
    virtual void Rxd(const QString& text) = 0;
};

// No log window is open to receive the copy.
class NoCommLog final : public CommLogSink {
public:
    void Txd(const QString&) override {}
    void Rxd(const QString&) override {}
};
