#pragma once

#include <functional>
#include <memory>
#include <QFont>
#include <QList>
#include <QObject>
#include <QString>
#include <QTextOption>

class QTextDocument;
class QThread;

// Builds the G-code editor's document for a long program on a worker thread of its own, so that
// opening and running the program do not wait for Qt to make a text block of every line. The
// finished document is moved to the thread that asked for it and handed over there through
// `ready`; a document that is no longer wanted, and one the editor gives up, are deleted on a
// worker thread too.
class EditorDocumentBuilder final : public QObject {
public:
    // How the editor's own document is set up, copied onto the built one.
    struct Style {
        QFont font;
        QTextOption option;
        qreal margin = 0;
    };

    // `ready` runs on the asking thread's event loop once the document asked for last is built;
    // take it with take().
    explicit EditorDocumentBuilder(std::function<void()> ready);
    ~EditorDocumentBuilder() override;

    // Starts building a plain-text document of `crlf` (every line ends in CR LF, the last may
    // have no end, and no character is one the document would give back changed), laid out for
    // a QPlainTextEdit; a build under way is abandoned.
    void start(const QString& crlf, const Style& style);
    // True from start() until the document is taken or abandoned.
    bool pending() const;
    // Waits for the build under way, if any; its document can then be taken.
    void wait();
    // The built document, whose owner the caller becomes; nullptr while it is not built.
    QTextDocument* take();
    // Abandons the build under way.
    void abandon();
    // Deletes a document on a worker thread; it must have no parent.
    void dispose(QTextDocument* document);
    // Shown every document as soon as it is made, on the thread that makes it, from the next
    // start() on: the documents can then be followed to their end.
    void watchDocuments(std::function<void(QTextDocument*)> watch) { watch_ = std::move(watch); }

private:
    struct Job;
    void finished(const std::shared_ptr<Job>& job);
    QThread* startThread(std::function<void()> work);

    std::function<void()> ready_;
    std::function<void(QTextDocument*)> watch_;
    std::shared_ptr<Job> current_;
    // Every job whose end this thread has not yet seen, the abandoned ones too: a document that
    // has come over but whose hand-over never runs is still the builder's to delete.
    QList<std::shared_ptr<Job>> unseen_;
    QThread* currentThread_ = nullptr;
    QList<QThread*> threads_;
};
