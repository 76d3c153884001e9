#pragma once

#include <cstdint>
#include <QWidget>

class QLabel;
class QTimer;

// The splash shown while the program loads: name, version and a "Loading" caption whose dots
// tick until the start-up switches it to "Please Wait!".
class frmSplash final : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    // Centres the window on its screen and shows it without waiting.
    void showCentred();
    // One dot more each tick; the seventh tick starts over at the bare caption, so the first
    // round shows one to six dots and later rounds one to five.
    void tmrLoadTimer_Timer();
    // The caption the start-up leaves standing while it loads the rest, with the ticking stopped.
    void showPleaseWait();

    QTimer* loadTimer() const { return tmrLoadTimer; }

private:
    QLabel *Label1 = nullptr, *Label2 = nullptr, *lblTrademark = nullptr, *lblNotice = nullptr;
    QLabel *lblVersion = nullptr, *lblLoading = nullptr;
    QTimer* tmrLoadTimer = nullptr;
    int16_t ticks_ = 0;
};
