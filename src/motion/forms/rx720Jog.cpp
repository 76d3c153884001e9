#include "motion/forms/rx720Jog.h"

#include "platform/forms/DetectableKeyRepeat.h"
#include "platform/KeyScanCodes.h"
#include "platform/OperatorPrompts.h"
#include "settings/MachineState.h"
#include "settings/PartSetup.h"
#include "settings/RunState.h"

#include <cmath>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

namespace {
constexpr int kWidth = 600, kHeight = 470;
constexpr int kArrowSize = 56;
// Twips the arrows move left when the turret buttons show: 360 twips at 15 a pixel.
constexpr int kTurretShift = 24;

QString spindleCaption(int16_t state) {
    return state < 1 ? QStringLiteral("&Spindle On") : QStringLiteral("&Spindle Off");
}
QString coolantCaption(int16_t on) {
    return on == 1 ? QStringLiteral("&Coolant Off") : QStringLiteral("&Coolant On");
}

// A filled arrow pointing the way the axis moves.
QIcon arrowPicture(Qt::ArrowType type) {
    QPixmap picture(32, 28);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 160));
    QPolygonF arrow;
    switch (type) {
    case Qt::UpArrow:
        arrow << QPointF(16, 1) << QPointF(30, 14) << QPointF(21, 14) << QPointF(21, 27)
              << QPointF(11, 27) << QPointF(11, 14) << QPointF(2, 14);
        break;
    case Qt::DownArrow:
        arrow << QPointF(16, 27) << QPointF(30, 14) << QPointF(21, 14) << QPointF(21, 1)
              << QPointF(11, 1) << QPointF(11, 14) << QPointF(2, 14);
        break;
    case Qt::LeftArrow:
        arrow << QPointF(1, 14) << QPointF(15, 1) << QPointF(15, 9) << QPointF(31, 9)
              << QPointF(31, 19) << QPointF(15, 19) << QPointF(15, 27);
        break;
    default:
        arrow << QPointF(31, 14) << QPointF(17, 1) << QPointF(17, 9) << QPointF(1, 9)
              << QPointF(1, 19) << QPointF(17, 19) << QPointF(17, 27);
        break;
    }
    painter.drawPolygon(arrow);
    return QIcon(picture);
}

int shiftMask(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}

// A decimal comma is taken too: dropped, "1,5" would read 15; kept, the jog names the box.
bool acceptedInTextBox(const QString& text) {
    if (text.isEmpty())
        return true; // not a character: the box's own key (arrows, Home, ...)
    const QChar c = text.at(0);
    return c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(',') || c == QChar(8) ||
           !c.isPrint();
}
} // namespace

rx720Jog::rx720Jog(Parts parts, QWidget* owner)
    : QDialog(owner, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      p_(parts) {
    setObjectName(QStringLiteral("rx720Jog"));
    setWindowTitle(QStringLiteral("RX720 Jog"));
    setFixedSize(kWidth, kHeight);
    build();

    cmdSpindle->setVisible(true);
    showOutputCaptions();
    const bool lock = p_.jog.revLockShown();
    const bool advance = p_.jog.advanceShown();
    cmdRevLock->setVisible(lock);
    cmdRevLock->setEnabled(lock);
    cmdAdvanceTool->setVisible(advance);
    cmdAdvanceTool->setEnabled(advance);
    if (lock || advance)
        for (QToolButton* arrow : {Xplus, Xminus, Zplus, Zminus})
            arrow->move(arrow->x() - kTurretShift, arrow->y());
    // The bottom row spreads its four buttons evenly.
    const int w = cmdExit->width();
    const int gap = static_cast<int>(std::nearbyint((kWidth - 4.0 * w) / 5.0));
    const int y = cmdExit->y();
    cmdExit->move(gap, y);
    cmdHelp->move(2 * gap + w, y);
    cmdSpindle->move(3 * gap + 2 * w, y);
    cmdCoolant->move(4 * gap + 3 * w, y);
    placeBeside(owner);
    if (p_.part.ToolOrigin.compare(QLatin1String("BOTTOM"), Qt::CaseInsensitive) == 0) {
        // X grows downwards on the lathe picture: the arrows change places and point the way
        // the tool moves there.
        const QPoint plus = Xplus->pos();
        Xplus->move(Xminus->pos());
        Xminus->move(plus);
        const QIcon up = Xplus->icon();
        Xplus->setIcon(Xminus->icon());
        Xminus->setIcon(up);
    }

    opened_ = p_.jog.Load(*this);
    keyRepeat_ = std::make_unique<DetectableKeyRepeat>();
    // Every key reaches the window before its controls, and a button let go anywhere ends a
    // mouse jog.
    qApp->installEventFilter(this);
}

rx720Jog::~rx720Jog() {
    qApp->removeEventFilter(this);
}

void rx720Jog::build() {
    auto* distance = new QGroupBox(QStringLiteral("Jog Distance:"), this);
    distance->setGeometry(10, 10, 200, 232);
    optFreeForm = new QRadioButton(QStringLiteral("F&ree Form"), distance);
    optFreeForm->setObjectName(QStringLiteral("optFreeForm"));
    optFreeForm->setGeometry(10, 22, 180, 24);
    optFreeForm->setChecked(true);
    for (int n = 1; n <= 6; ++n) {
        const int y = 50 + (n - 1) * 29;
        auto* opt = new QRadioButton(distance);
        opt->setObjectName(QStringLiteral("optMM%1").arg(n));
        opt->setGeometry(10, y, 24, 24);
        auto* box = new QLineEdit(distance);
        box->setObjectName(QStringLiteral("txtMeasuredMove%1").arg(n));
        box->setGeometry(38, y, 140, 24);
        optMM[size_t(n)] = opt;
        txtMeasuredMove[size_t(n)] = box;
    }

    auto* speed = new QGroupBox(QStringLiteral("Jog Speed:"), this);
    speed->setGeometry(10, 250, 200, 90);
    optMaxSpeed = new QRadioButton(QStringLiteral("&Rapid"), speed);
    optMaxSpeed->setObjectName(QStringLiteral("optMaxSpeed"));
    optMaxSpeed->setGeometry(10, 22, 90, 24);
    optMaxSpeed->setChecked(true);
    optM2P_Feed = new QRadioButton(QStringLiteral("&Feed"), speed);
    optM2P_Feed->setObjectName(QStringLiteral("optM2P_Feed"));
    optM2P_Feed->setGeometry(10, 54, 70, 24);
    txtM2P_feedrate = new QLineEdit(speed);
    txtM2P_feedrate->setObjectName(QStringLiteral("txtM2P_feedrate"));
    txtM2P_feedrate->setGeometry(80, 54, 70, 24);
    auto* ipm = new QLabel(QStringLiteral("ipm"), speed);
    ipm->setGeometry(156, 54, 36, 24);
    connect(optMaxSpeed, &QRadioButton::clicked, this, [this] { p_.jog.RapidSelected(); });

    auto* controls = new QGroupBox(QStringLiteral("Jog Controls:"), this);
    controls->setObjectName(QStringLiteral("frameJogControls"));
    controls->setGeometry(220, 10, 370, 232);
    const auto arrow = [&](const char* name, Qt::ArrowType type, const char* text, int x, int y) {
        auto* b = new QToolButton(controls);
        b->setObjectName(QLatin1String(name));
        b->setIcon(arrowPicture(type));
        b->setText(QLatin1String(text));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(32, 28));
        b->setGeometry(x, y, kArrowSize, kArrowSize);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    const int cx = 120, cy = 118;
    Xplus = arrow("Xplus", Qt::UpArrow, "X+", cx - kArrowSize / 2, cy - kArrowSize * 3 / 2 - 6);
    Xminus = arrow("Xminus", Qt::DownArrow, "X-", cx - kArrowSize / 2, cy + kArrowSize / 2 + 6);
    Zminus = arrow("Zminus", Qt::LeftArrow, "Z-", cx - kArrowSize * 3 / 2 - 6, cy - kArrowSize / 2);
    Zplus = arrow("Zplus", Qt::RightArrow, "Z+", cx + kArrowSize / 2 + 6, cy - kArrowSize / 2);
    cmdAdvanceTool = new QPushButton(QStringLiteral("Advance Tool Turret"), controls);
    cmdAdvanceTool->setObjectName(QStringLiteral("cmdAdvanceTool"));
    cmdAdvanceTool->setGeometry(226, 150, 136, 30);
    cmdRevLock = new QPushButton(QStringLiteral("Tool Turret Rev Lock"), controls);
    cmdRevLock->setObjectName(QStringLiteral("cmdRevLock"));
    cmdRevLock->setGeometry(226, 188, 136, 30);
    for (QPushButton* b : {cmdAdvanceTool, cmdRevLock}) {
        b->hide();
        b->setEnabled(false);
    }
    connect(cmdAdvanceTool, &QPushButton::clicked, this, [this] { p_.jog.AdvanceTool(); });
    connect(cmdRevLock, &QPushButton::clicked, this, [this] { p_.jog.RevLock(); });

    const auto pictureButton = [&](const char* name, QStyle::StandardPixmap icon, const char* tip,
                                   int x) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setIcon(style()->standardIcon(icon));
        b->setIconSize(QSize(28, 28));
        b->setToolTip(QLatin1String(tip));
        b->setGeometry(x, 256, 44, 44);
        return b;
    };
    cmdInitAsStart =
        pictureButton("cmdInitAsStart", QStyle::SP_DialogApplyButton, "Init As Start", 232);
    cmdReturnToStart =
        pictureButton("cmdReturnToStart", QStyle::SP_ArrowBack, "Return To Start", 284);
    // Each command gives back what it set when it ends: the jog the menu opened stays a jog,
    // and the line whose M66 opened the window goes on as it was.
    connect(cmdInitAsStart, &QToolButton::clicked, this,
            [this] { p_.mainWindow.initAsStartPosition(); });
    connect(cmdReturnToStart, &QToolButton::clicked, this,
            [this] { p_.mainWindow.returnToolToStart(); });

    const char* const notes[4][2] = {
        {"Label6", "Press L to Log (X, Z) position."},
        {"Label1", "Press axis letter (X, or Z) to zero it."},
        {"Label2", "Press <Ctrl> X to set tool X-offset relative to Tool #1."},
        {"Label3", "Press <Ctrl> Z to set tool Z-offset relative to Tool #1."}};
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(QLatin1String(notes[i][1]), this);
        l->setObjectName(QLatin1String(notes[i][0]));
        l->setGeometry(232, 310 + i * 22, 360, 20);
    }

    const auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(0, kHeight - 48, 110, 34);
        b->setAutoDefault(false);
        return b;
    };
    cmdExit = button("cmdExit", QStringLiteral("E&xit"));
    cmdHelp = button("cmdHelp", QStringLiteral("&Help"));
    cmdHelp->setToolTip(QStringLiteral("Click here for RX720 jogging help"));
    cmdSpindle = button("cmdSpindle", QStringLiteral("&Spindle On"));
    cmdSpindle->hide();
    cmdCoolant = button("cmdCoolant", QStringLiteral("&Coolant On"));
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(cmdSpindle, &QPushButton::clicked, this, [this] {
        p_.mainWindow.clickSpindle();
        showOutputCaptions();
        activateWindow();
    });
    connect(cmdCoolant, &QPushButton::clicked, this, [this] {
        p_.mainWindow.clickCoolant();
        showOutputCaptions();
        activateWindow();
    });
}

void rx720Jog::showOutputCaptions() {
    cmdSpindle->setText(spindleCaption(p_.machine.SpindleState));
    cmdCoolant->setText(coolantCaption(p_.machine.CoolantOn));
}

// Left of the main window's X counter caption, half-way down the screen.
void rx720Jog::placeBeside(QWidget* owner) {
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    const int screenHeight = screen ? screen->geometry().height() : kHeight;
    int left = 1;
    if (owner) {
        const auto* caption = owner->findChild<QWidget*>(QStringLiteral("Label1"));
        const int captionLeft = caption ? caption->mapTo(owner, QPoint(0, 0)).x() : 0;
        left = std::max(1, owner->x() + captionLeft - kWidth - kTurretShift);
    }
    move(left, screenHeight / 2 - kHeight / 2);
}

// ---- JogPanel

int rx720Jog::distanceChoice() const {
    for (int n = 1; n <= 6; ++n)
        if (optMM[size_t(n)]->isChecked())
            return n;
    return 0;
}

void rx720Jog::selectDistance(int choice) {
    if (choice >= 1 && choice <= 6)
        optMM[size_t(choice)]->setChecked(true);
    else
        optFreeForm->setChecked(true);
}

bool rx720Jog::feedSelected() const {
    return optM2P_Feed->isChecked();
}

void rx720Jog::selectFeed(bool feed) {
    (feed ? optM2P_Feed : optMaxSpeed)->setChecked(true);
}

QString rx720Jog::distanceText(int n) const {
    return n >= 1 && n <= 6 ? txtMeasuredMove[size_t(n)]->text() : QString();
}

void rx720Jog::setDistanceText(int n, const QString& text) {
    if (n >= 1 && n <= 6)
        txtMeasuredMove[size_t(n)]->setText(text);
}

QString rx720Jog::feedText() const {
    return txtM2P_feedrate->text();
}

void rx720Jog::setFeedText(const QString& text) {
    txtM2P_feedrate->setText(text);
}

void rx720Jog::setArrowsEnabled(bool enabled) {
    for (QToolButton* arrow : {Xplus, Xminus, Zplus, Zminus})
        arrow->setEnabled(enabled);
}

// ---- events

bool rx720Jog::arrowPressed(QObject* watched) {
    struct Arrow {
        QToolButton* button;
        char axis;
        int direction;
    } const arrows[] = {{Xplus, 'X', 1}, {Xminus, 'X', -1}, {Zplus, 'Z', 1}, {Zminus, 'Z', -1}};
    for (const Arrow& a : arrows)
        if (watched == a.button) {
            if (a.button->isEnabled())
                p_.jog.MouseDown(*this, a.axis, a.direction);
            return true;
        }
    return false;
}

// The feed and distance boxes take digits, ".", "," and Backspace; a distance box that takes a
// key, or the focus, selects its own distance.
bool rx720Jog::textBoxKey(QObject* watched, const QString& text) {
    if (watched == txtM2P_feedrate)
        return !acceptedInTextBox(text);
    for (int n = 1; n <= 6; ++n) {
        if (watched != txtMeasuredMove[size_t(n)])
            continue;
        if (!acceptedInTextBox(text))
            return true;
        if (!text.isEmpty())
            optMM[size_t(n)]->setChecked(true);
        return false;
    }
    return false;
}

bool rx720Jog::eventFilter(QObject* watched, QEvent* event) {
    const auto* widget = qobject_cast<QWidget*>(watched);
    const bool mine = widget && (widget == this || isAncestorOf(widget));
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mine && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            arrowPressed(watched))
            return true;
        if (watched == txtM2P_feedrate)
            optM2P_Feed->setChecked(true);
        break;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            p_.jog.MouseUp();
        break;
    case QEvent::FocusIn:
        for (int n = 1; n <= 6; ++n)
            if (watched == txtMeasuredMove[size_t(n)])
                optMM[size_t(n)]->setChecked(true);
        break;
    case QEvent::FocusOut:
        if (watched == txtM2P_feedrate && !closing_)
            p_.jog.CheckJogFeed(*this);
        break;
    case QEvent::KeyPress: {
        // The key the window is handing on to its controls: it has had it already.
        if (event == handingOn_)
            break;
        // At the widget that has the focus as the key arrives, the first to receive it.
        const QWidget* focus = QApplication::focusWidget();
        if (!mine || closing_ || (focus ? watched != focus : watched != this))
            break;
        auto* key = static_cast<QKeyEvent*>(event);
        const int keyCode = KeyScanCodes::virtualKey(key->key(), key->modifiers());
        const int16_t scan = KeyScanCodes::jogScanCode(key->key(), key->modifiers());
        if (p_.jog.KeyDown(*this, keyCode, shiftMask(key->modifiers()), scan, key->isAutoRepeat(),
                           key->timestamp()))
            return true; // the window's own key: it types nothing
        if (p_.jog.keyJogActive()) {
            // A held jog key leaves every other key unheard but Esc, the window's Exit: it
            // stops the jog at once, as it does a jog of the mouse, rather than waiting for
            // the key to be let go.
            if (key->key() == Qt::Key_Escape)
                reject();
            return true;
        }
        if (textBoxKey(watched, key->text()))
            return true;
        return handOn(watched, key);
    }
    case QEvent::KeyRelease: {
        // At any window of the program: a key let go while a box of ours had the focus is up
        // too. A release Qt found paired with a press as a repeat is no release.
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat())
            p_.jog.KeyUp(KeyScanCodes::jogScanCode(key->key(), key->modifiers()), key->timestamp());
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// A key the window has handled goes on to the control it came to, and up through that control's
// parents as far as none takes it, here and now. Left to travel up by itself it would meet the
// window again at a parent, and a dialog or a pause while the window handled it may have left
// that parent, or the window itself, with the focus: the one press would act twice.
bool rx720Jog::handOn(QObject* control, QKeyEvent* key) {
    QEvent* const outer = handingOn_;
    handingOn_ = key;
    QApplication::instance()->notify(control, key);
    handingOn_ = outer;
    // Taken, so that it is not carried up once more.
    key->accept();
    return true;
}

// A jog runs only while the window has the focus: another window taking it ends a free-form
// jog as a let-go key or button would.
void rx720Jog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        p_.jog.FocusLost();
    QDialog::changeEvent(event);
}

void rx720Jog::cmdExit_Click() {
    done(QDialog::Accepted);
}

void rx720Jog::done(int result) {
    if (closing_)
        return;
    if (cmdExit->isEnabled()) {
        cmdExit->setEnabled(false);
        // Exit is a stop. The window's own jogs end with the board's; a return to start or init
        // as start its buttons run follows the run flags, and ends here too rather than going
        // on from where the stop left it.
        const OperationGuard& operation = p_.run.Operation;
        if (operation.underWay() && operation.current() != OperationKind::Jog)
            p_.run.stop();
        p_.jog.Exit();
    }
    if (opened_ && !p_.jog.ConfirmClose()) {
        cmdExit->setEnabled(true);
        return;
    }
    closing_ = true;
    p_.jog.Unload(*this);
    QDialog::done(result);
}

void rx720Jog::cmdHelp_Click() {
    p_.prompts.messageBox(
        QStringLiteral(
            "The RX720 has two jog styles, Free Form and Measured Moves.\r\n\r\n"
            "Free Form allows you to jog an axis until you release the mouse button, \r\n"
            "whereas Measured Moves will move the axis you click on the distance selected \r\n"
            "in the Measured Moves frame in the top left of the Jog window.\r\n\r\n"
            "To jog, simply click the button that corresponds to the axis you wish to jog.\r\n"
            "Using Free Form, the axis will continue to jog until you release the mouse button."
            "\r\nUsing Measured Moves, the axis will move the distance specified and then stop, "
            "\r\nwhether you release the mouse button or not.\r\n\r\n"
            "Pressing X or Z will zero out the respective axis counter.\r\n\r\n"
            "Pressing <Ctrl> X or <Ctrl> Z will set the current tool's X or Z offset "
            "respectively.\r\n"
            "The current X or Z-Value will be stored as the respective offset of the selected "
            "\r\ntool."),
        MsgButtons::OkOnly, MsgIcon::Information, QStringLiteral("RX720 Jog Help"));
}
