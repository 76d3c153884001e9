#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

// One running copy per user: the first start holds a lock file and listens on a local socket in
// the user's runtime folder; a later start hands its command-line text to it and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // Longest command text accepted on either side, in UTF-8 bytes.
    static constexpr qint64 kMaxCommandBytes = 32 * 1024;

    // `name` tells the lock and the socket apart (tests use their own); empty for the program's.
    explicit SingleInstance(QString name = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this copy now holds the lock and listens; a stale lock or socket left by a
    // crashed copy is taken over.
    bool tryBecomePrimary();
    bool isPrimary() const { return server_ != nullptr; }

    // Hands the text to the running copy; every failure is ignored, no answer is awaited.
    static void sendToPrimary(const QString& commandLine, const QString& name = {});

    static QString serverName(const QString& name);

signals:
    void received(const QString& commandLine);

private:
    void acceptConnection();

    QString name_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};
