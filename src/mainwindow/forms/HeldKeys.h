#pragma once

#include <QObject>
#include <QSet>

// Which keys are held down right now, seen on their way to any window of the program; Qt keeps
// the modifier keys itself but not letters.
class HeldKeys final : public QObject {
public:
    explicit HeldKeys(QObject* parent = nullptr);
    bool isHeld(int key) const { return held_.contains(key); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSet<int> held_;
};
