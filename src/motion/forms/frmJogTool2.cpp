/*
 * A small jog window that shows the X and Z machine positions, the keycaps set to jog each axis
 * both ways, and a help text. It filters every key press of the application, takes only those
 * aimed at itself or its children, and hands each to the keyboard jog as a key code with a scan
 * code. After each key it shows the positions again, and when the jog answers that a key ends it,
 * the window closes. The jog is loaded in the constructor and unloaded once in done.
 */
#include "motion/forms/frmJogTool2.h"

#include "motion/KeyboardJog.h"
#include "platform/forms/KeycapPictures.h"
#include "platform/KeyScanCodes.h"
#include "settings/MachineSettings.h"
#include "settings/MachineState.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

namespace {
// Also used to centre the window on the primary screen.
constexpr int kWidth = 330, kHeight = 230;
}

frmJogTool2::frmJogTool2(KeyboardJog& jog, const MachineSettings& settings,
                         const MachineState& machine, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      jog_(jog), settings_(settings), machine_(machine) {
    setObjectName(QStringLiteral("frmJogTool2"));
    setWindowTitle(QStringLiteral("Jog"));
    setFixedSize(kWidth, kHeight);
    // Square keycap picture, scaled to fill the label whatever size the keycap pixmap has.
    const auto picture = [this](const char* name, int x, int y) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(x, y, 44, 44);
        l->setScaledContents(true);
        return l;
    };
    // The caption sits 20 pixels above the position box drawn at the same y.
    const auto caption = [this](const char* name, const char* text, int y) {
        auto* l = new QLabel(QLatin1String(text), this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(62, y - 20, 120, 18);
        return l;
    };
    const auto position = [this](const char* name, int y) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(62, y, 206, 40);
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::Box);
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, Qt::white);
        p.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(p);
        QFont f = l->font();
        f.setPointSizeF(14);
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    caption("Label5", "X-axis:", 34);
    caption("Label7", "Z-axis:", 104);
    imgXM = picture("imgXM", 10, 32);
    lblX = position("lblX", 34);
    imgXP = picture("imgXP", 276, 32);
    imgZM = picture("imgZM", 10, 102);
    lblZ = position("lblZ", 104);
    imgZP = picture("imgZP", 276, 102);
    auto* speeds = new QLabel(QStringLiteral("+ = Fast  - = Slow"), this);
    speeds->setObjectName(QStringLiteral("Label1"));
    speeds->setGeometry(10, 150, 310, 18);
    speeds->setAlignment(Qt::AlignCenter);
    auto* help = new QLabel(QStringLiteral("Press a keyboard key pictured above to move associated "
                                           "axis. Keypad + selects fast jog.  Keypad - selects "
                                           "slow jog.  Press axis letter (X, Z) to zero it."),
                            this);
    help->setObjectName(QStringLiteral("Label2"));
    help->setGeometry(10, 170, 310, 54);
    help->setWordWrap(true);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(kWidth / 2, kHeight / 2));

    // The jog is loaded before the first position is shown, and the filter goes in last, so no key
    // is handed on before the jog is loaded.
    jog_.Load();
    LoadJKpics3();
    showPosition();
    qApp->installEventFilter(this);
}

// The filter is on the whole application, so it has to come off before the dialog goes.
frmJogTool2::~frmJogTool2() {
    qApp->removeEventFilter(this);
}

void frmJogTool2::LoadJKpics3() {
    imgXM->setPixmap(keycapPicture(settings_.XMinus));
    imgZM->setPixmap(keycapPicture(settings_.ZMinus));
    imgXP->setPixmap(keycapPicture(settings_.XPlus));
    imgZP->setPixmap(keycapPicture(settings_.ZPlus));
}

void frmJogTool2::showPosition() {
    lblX->setText(KeyboardJog::PositionText(machine_.mxpos));
    lblZ->setText(KeyboardJog::PositionText(machine_.mzpos));
}

bool frmJogTool2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || closed_)
        return QDialog::eventFilter(watched, event);
    // Once, at the widget that has the focus; not again as the key travels up to the window.
    const QWidget* focus = QApplication::focusWidget();
    // With no focus widget the dialog itself stands in; a key pressed in another window fails the
    // ancestor test and goes on unchanged.
    if (watched != (focus ? focus : static_cast<QObject*>(this)) ||
        !(watched == this || isAncestorOf(static_cast<QWidget*>(watched))))
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const int keyCode = KeyScanCodes::virtualKey(key->key(), key->modifiers());
    // A key that can be a jog key goes as its jog-key code, so that every key the jog-key
    // assignment offers also jogs; any other key through the card's own table.
    int16_t scan = KeyScanCodes::jogScanCode(key->key(), key->modifiers());
    // Zero means the key has no jog-key code, so the general key-code table gives the scan code.
    if (scan == 0)
        scan = KeyScanCodes::scanCodeOfKeyCode(keyCode);
    if (jog_.KeyDown(keyCode, scan)) {
        done(QDialog::Accepted);
        return true;
    }
    // Every other key press in the window is consumed here: it never reaches the focused widget.
    showPosition();
    return true;
}

void frmJogTool2::done(int result) {
    // closed_ makes Unload run only once and, through the filter's check, keeps later keys away
    // from the jog.
    if (closed_)
        return;
    closed_ = true;
    jog_.Unload();
    QDialog::done(result);
}
