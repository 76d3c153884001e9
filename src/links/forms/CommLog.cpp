/*
 * A fixed-size window that shows the communications log in three read-only panes (sent, received
 * and both), stacked in one grid cell with only one visible at a time. The CommunicationsLog
 * member owns the text and the choice of pane. The window passes button clicks and Clear to it,
 * and it calls back through the CommLogView overrides. Panes are filled lazily: panesChanged marks
 * all three stale, and refresh loads only the shown one. Closing the window unloads the log before
 * the base close handling runs.
 */
#include "links/forms/CommLog.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CommLog::CommLog(ControllerLink& link, SpindleDriveLink& spindleLink, const QString& filePath,
                 QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      log_(link, spindleLink, filePath, *this), options_(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("CommLog"));
    setWindowTitle(QStringLiteral("Communications Log"));

    auto* panes = new QGridLayout;
    const char* const captions[] = {"Sent", "Received", "Both"};
    auto* buttons = new QHBoxLayout;
    // Each pane and its button share index i, which is also the CommunicationsLog::Pane value the
    // button group passes on a click.
    for (size_t i = 0; i < 3; ++i) {
        auto* pane = new QPlainTextEdit(this);
        pane->setObjectName(QStringLiteral("dbgtxt%1").arg(i));
        // The panes mirror the log; typing in one would be lost on the next line anyway.
        pane->setReadOnly(true);
        pane->setLineWrapMode(QPlainTextEdit::NoWrap);
        pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        pane->setFixedSize(420, 300);
        // All three panes go into cell 0,0; panesChanged shows one and hides the others.
        panes->addWidget(pane, 0, 0);
        dbgtxt[i] = pane;

        auto* option = new QPushButton(QString::fromLatin1(captions[i]), this);
        option->setObjectName(QStringLiteral("Option1%1").arg(i));
        option->setCheckable(true);
        // The button group is exclusive by default, so checking one button clears the others.
        options_->addButton(option, static_cast<int>(i));
        buttons->addWidget(option);
        Option1[i] = option;
    }
    buttons->addStretch();
    logclear = new QPushButton(QStringLiteral("Clear"), this);
    logclear->setObjectName(QStringLiteral("logclear"));
    buttons->addWidget(logclear);

    auto* root = new QVBoxLayout(this);
    root->addLayout(panes);
    root->addLayout(buttons);
    root->setSizeConstraint(QLayout::SetFixedSize);

    connect(options_, &QButtonGroup::idClicked, this,
            [this](int id) { log_.selectPane(static_cast<CommunicationsLog::Pane>(id)); });
    connect(logclear, &QPushButton::clicked, this, [this] { log_.Clear(); });
    panesChanged();
}

void CommLog::closeEvent(QCloseEvent* event) {
    log_.Unload();
    QWidget::closeEvent(event);
}

void CommLog::showModeless() {
    show();
    raise();
}

void CommLog::panesChanged() {
    // Every pane is marked stale so that a pane shown later is reloaded from the log; only the
    // shown one is loaded now.
    stale_.fill(true);
    const auto shown = static_cast<size_t>(log_.shownPane());
    for (size_t i = 0; i < 3; ++i)
        dbgtxt[i]->setVisible(i == shown);
    Option1[shown]->setChecked(true);
    refresh(shown);
}

void CommLog::refresh(size_t pane) {
    if (!stale_[pane])
        return;
    QString text = log_.paneText(static_cast<CommunicationsLog::Pane>(pane));
    // The log's CR LF line ends become single newlines for the pane.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    dbgtxt[pane]->setPlainText(text);
    stale_[pane] = false;
}
