/*
 * Runs the modal jog key assignment window. assign() names the key being set in the shared
 * JogKeyAssignment, opens a fresh window and returns what OK stored. Inside, every key press
 * becomes a jog scan code held in that shared state and is shown as a number and a keycap picture.
 * OK checks the code, stores it into the machine settings and closes; CANCEL only closes. The
 * constructor clears the pressed code, so each opening starts with nothing to accept.
 */
#include "parameters/forms/frmAssignJK.h"

#include "parameters/forms/frmGetPW.h"
#include "parameters/JogKeyAssignment.h"
#include "platform/forms/KeycapPictures.h"
#include "platform/KeyScanCodes.h"
#include "platform/OperatorPrompts.h"

#include <QKeyEvent>
#include <QLabel>

namespace {
const QString kInvalid = QStringLiteral("INVALID");
constexpr int kWidth = 240;
constexpr int kHeight = 200;
} // namespace

frmAssignJK::frmAssignJK(JogKeyAssignment& state, MachineSettings& settings,
                         OperatorPrompts& prompts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      state_(state), settings_(settings), prompts_(prompts) {
    // The window flags give a title bar with no close box, so only the OK and CANCEL labels can
    // close the window.
    setObjectName(QStringLiteral("frmAssignJK"));
    setWindowTitle(QStringLiteral("JogKey Assignment"));
    setFixedSize(kWidth, kHeight);
    // StrongFocus lets the dialog itself take the keyboard focus. It has no child that takes the
    // focus, so without this no key presses would arrive.
    setFocusPolicy(Qt::StrongFocus);

    Label1 = new QLabel(QStringLiteral("JogKey Assignment"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setAutoFillBackground(true);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setGeometry(0, 0, kWidth, 30);

    imgKeyCap = new QLabel(this);
    imgKeyCap->setObjectName(QStringLiteral("imgKeyCap"));

    lblAccept = new QLabel(QStringLiteral("OK"), this);
    lblAccept->setObjectName(QStringLiteral("lblAccept"));
    lblCancel = new QLabel(QStringLiteral("CANCEL"), this);
    lblCancel->setObjectName(QStringLiteral("lblCancel"));
    // The first label sits 16 pixels from the left edge. The loop then moves the second to 16
    // pixels from the right: 240 - 16 - 96 = 128. Both sit 40 pixels above the bottom edge.
    int left = 16;
    for (QLabel* l : {lblAccept, lblCancel}) {
        l->setAlignment(Qt::AlignCenter);
        l->setAutoFillBackground(true);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Raised);
        l->setCursor(Qt::PointingHandCursor);
        l->setGeometry(left, kHeight - 40, 96, 28);
        // Labels emit no click signal, so the dialog watches their mouse releases in eventFilter.
        l->installEventFilter(this);
        left = kWidth - 16 - 96;
    }
    // The labels fill their background, so this Window colour gives the title and both buttons the
    // same grey.
    QPalette grey = Label1->palette();
    grey.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    for (QLabel* l : {Label1, lblAccept, lblCancel})
        l->setPalette(grey);

    // Each opening starts with no key pressed, so OK cannot store a key from an earlier one.
    state_.AssignedScanCode.clear();
    state_.PressedScanCode = 0;
}

void frmAssignJK::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The window is centred and takes the focus at every showing, so the first key press reaches
    // event() without a click.
    centreOnScreen(this);
    setFocus();
}

bool frmAssignJK::event(QEvent* event) {
    // Every key is the key to assign: nothing reaches the dialog's own Enter, Esc or Tab.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting ShortcutOverride makes Qt deliver the key as an ordinary KeyPress, not as a
        // shortcut.
        event->accept();
        return true;
    }
    // Returning true keeps QDialog from acting on the key. Without this, Enter would accept the
    // dialog and Esc would reject it.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        keyPressed(key->key(), key->modifiers());
        return true;
    }
    return QDialog::event(event);
}

bool frmAssignJK::eventFilter(QObject* watched, QEvent* event) {
    // A release, not a press, counts as the click, whichever mouse button is used.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == lblAccept) {
            lblAccept_Click();
            return true;
        }
        if (watched == lblCancel) {
            lblCancel_Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmAssignJK::keyPressed(int qtKey, Qt::KeyboardModifiers modifiers) {
    // jogScanCode gives 0 for a key with no jog code. The assigned text then reads INVALID rather
    // than 0.
    const int16_t code = KeyScanCodes::jogScanCode(qtKey, modifiers);
    state_.PressedScanCode = code;
    state_.AssignedScanCode = code == 0 ? kInvalid : QString::number(code);
    LoadScanCodeImg();
}

void frmAssignJK::LoadScanCodeImg() {
    // validCode decides which codes count. With no valid code, the caption says INVALID and the
    // picture falls back to keycapPicture(1).
    const std::optional<int16_t> code = state_.validCode();
    Label1->setText(QStringLiteral("SCAN code: ") + (code ? QString::number(*code) : kInvalid));
    const QPixmap picture = keycapPicture(code ? *code : 1);
    imgKeyCap->setPixmap(picture);
    // The pixmap's size is divided by its device pixel ratio, so high-density pictures take their
    // logical size. The label is then centred in the window.
    imgKeyCap->resize(picture.size() / picture.devicePixelRatio());
    imgKeyCap->move((width() - imgKeyCap->width()) / 2, (height() - imgKeyCap->height()) / 2);
}

void frmAssignJK::lblAccept_Click() {
    const std::optional<int16_t> code = state_.validCode();
    // With an invalid code the window stays open after the message, so the operator can press
    // another key.
    if (!code) {
        prompts_.messageBox(QStringLiteral("You have selected an Invalid Key for use with "
                                           "Jogging\rPlease select another key and click "
                                           "'Accept'"),
                            MsgButtons::OkOnly, MsgIcon::None);
        return;
    }
    // stored_ is set only when storeInto reports success; otherwise storedCode stays empty. The
    // assignment fields are cleared either way before closing.
    if (state_.storeInto(settings_, *code))
        stored_ = code;
    state_.JogKeyToAssign.clear();
    state_.AssignedScanCode.clear();
    accept();
}

void frmAssignJK::lblCancel_Click() {
    reject();
}

// Names the key in the shared state for storeInto, then runs a new local window modally over
// owner. After CANCEL, or a failed store, the result is nullopt.
std::optional<int16_t> JogKeyAssigner::assign(JogKey key, QWidget* owner) {
    switch (key) {
    case JogKey::XMinus:
        state_.JogKeyToAssign = QStringLiteral("XM");
        break;
    case JogKey::XPlus:
        state_.JogKeyToAssign = QStringLiteral("XP");
        break;
    case JogKey::ZMinus:
        state_.JogKeyToAssign = QStringLiteral("ZM");
        break;
    case JogKey::ZPlus:
        state_.JogKeyToAssign = QStringLiteral("ZP");
        break;
    }
    frmAssignJK window(state_, settings_, prompts_, owner);
    window.exec();
    return window.storedCode();
}
