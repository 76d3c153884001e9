// The Control menu's start point, return to start, homing and limit sensor commands, and the
// window's side of the spindle switching and the tool change.
#include "display/forms/frmDialogYesNo.h"
#include "engine/RunEngine.h"
#include "mainwindow/forms/frmMain.h"
#include "settings/ToolTable.h"
#include "SystemState.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>

namespace {
// The spindle button's tag is the machine state's mark, which the shield wait reads back.
class MainOperationWindow final : public OperationWindow {
public:
    // Gives the run engine the window, its state and the exit's question about saving defaults.
    MainOperationWindow(frmMain& w, SystemState& state, std::function<void()> askSaveDefaults)
        : w_(w), state_(state), askSaveDefaults_(std::move(askSaveDefaults)) {}

    void setSpindleTag(const QString& tag) override {
        // Only "ON" exactly sets the mark, and spindleTag gives back "ON" or "OFF", so a tag read
        // after being set matches it.
        state_.Machine.SpindleButtonOn = tag == QLatin1String("ON");
    }
    QString spindleTag() const override {
        return state_.Machine.SpindleButtonOn ? QStringLiteral("ON") : QStringLiteral("OFF");
    }
    bool ToolChangePrompt(const QString& message, int16_t toolNo) override {
        frmDialogYesNo dialog(state_.Run, &w_);
        dialog.setWindowTitle(QStringLiteral("M06 - Tool Change"));
        dialog.lblMessage->setText(message);
        // The picture is shown only for a tool number from 0 to kSize-1 whose file name is set and
        // exists.
        if (toolNo >= 0 && toolNo < ToolTable::kSize) {
            const QString picture = state_.Tools.ToolPictureFilename[static_cast<size_t>(toolNo)];
            if (!picture.isEmpty() && QFileInfo::exists(picture)) {
                state_.FileAccessed = picture;
                dialog.setToolPicture(picture,
                                      state_.Tools.ToolRotation[static_cast<size_t>(toolNo)] == 1);
            }
        }
        dialog.exec();
        // The dialog leaves its answer in DialogAnswer, so only AnswerYes counts as yes.
        return state_.Run.DialogAnswer == AnswerYes;
    }
    bool toolChestOpen() const override {
        // The chest counts as open whenever a child named frmToolChest exists.
        return w_.findChild<QWidget*>(QStringLiteral("frmToolChest")) != nullptr;
    }
    void AskSaveDefaults() override { askSaveDefaults_(); }

private:
    frmMain& w_;
    SystemState& state_;
    std::function<void()> askSaveDefaults_;
};
} // namespace

OperationWindow* frmMain::operationWindow() {
    // Created on the first call and kept. Its save question goes through shutdown_, so
    // buildShutdown must have run before that question is asked.
    if (!operationWindow_)
        operationWindow_ = std::make_unique<MainOperationWindow>(
            *this, state_, [this] { shutdown_->AskSaveDefaults(); });
    return operationWindow_.get();
}

void frmMain::connectHomingCommands() {
    // Each runs only with the board links, which this window always has.
    const auto sequence = [this](bool needsMachineMode, void (Homing::*run)()) {
        // Each command runs as a Homing operation and does nothing when the engine has no homing
        // object.
        return operationEntry(OperationKind::Homing, [this, needsMachineMode, run] {
            Homing* homing = engine_->homing();
            if (!homing)
                return;
            // An empty answer also differs from 1, so a failed check stops the sequence too.
            if (needsMachineMode && machineCommands_->CheckProgMode() != int16_t{1})
                return;
            (homing->*run)();
        });
    };
    // Taking a std::function lets the callables from sequence and operationEntry be passed in
    // directly.
    const auto on = [this](const char* name, std::function<void()> command) {
        connect(findChild<QAction*>(QLatin1String(name)), &QAction::triggered, this,
                [command] { command(); });
    };
    // The same callable serves the menu item and its toolbar button (20 and 21).
    const auto initAsStart = sequence(false, &Homing::InitAsStartPosition);
    const auto returnToStart = sequence(false, &Homing::ReturnToolToStart);
    on("mnuCtrlInitStrtPos", initAsStart);
    on("mnuCtrlRetToStrt", returnToStart);
    on("mnuCtrlHomeLmts", sequence(true, &Homing::HomeToLimitsSequence));
    on("mnuCtrlRepoFrmLmts", sequence(true, &Homing::RepositionFromLimits));
    on("mnuCtrlReproLmts", sequence(true, &Homing::ReprogramLimitSensors));
    onToolbar(20, returnToStart);
    onToolbar(21, initAsStart);
}
