#include "mainwindow/forms/EditorDocumentBuilder.h"

#include <atomic>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>
#include <utility>

struct EditorDocumentBuilder::Job {
    QString crlf;
    Style style;
    std::function<void(QTextDocument*)> watch;
    // Set by the worker once the document has moved to the asking thread.
    QTextDocument* document = nullptr;
    std::atomic<bool> abandoned{false};
    // The asking thread has seen the worker end.
    bool done = false;
};

EditorDocumentBuilder::EditorDocumentBuilder(std::function<void()> ready)
    : ready_(std::move(ready)) {}

EditorDocumentBuilder::~EditorDocumentBuilder() {
    abandon();
    for (QThread* t : threads_) {
        t->wait();
        delete t;
    }
    // Every worker has ended, so what a job holds is final; the queued ends that would have
    // handed these documents on die with this object.
    for (const std::shared_ptr<Job>& job : std::as_const(unseen_)) {
        if (!job->done)
            delete job->document;
    }
}

QThread* EditorDocumentBuilder::startThread(std::function<void()> work) {
    QThread* t = QThread::create(std::move(work));
    threads_.append(t);
    connect(t, &QThread::finished, this, [this, t] {
        threads_.removeOne(t);
        t->deleteLater();
    });
    return t;
}

void EditorDocumentBuilder::start(const QString& crlf, const Style& style) {
    abandon();
    auto job = std::make_shared<Job>();
    job->crlf = crlf;
    job->style = style;
    job->watch = watch_;
    QThread* asking = thread();
    QThread* t = startThread([job, asking] {
        auto* doc = new QTextDocument;
        if (job->watch)
            job->watch(doc);
        doc->setUndoRedoEnabled(false);
        doc->setDocumentLayout(new QPlainTextDocumentLayout(doc));
        doc->setDefaultFont(job->style.font);
        doc->setDefaultTextOption(job->style.option);
        doc->setDocumentMargin(job->style.margin);
        QString plain = job->crlf;
        job->crlf = QString();
        plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        doc->setPlainText(plain);
        plain = QString();
        // The editor clears the layout of every block when it takes a document, making the
        // ones that do not exist yet: made here, they cost the editor's thread nothing.
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            b.layout();
        doc->setUndoRedoEnabled(true);
        doc->setModified(false);
        if (job->abandoned) {
            delete doc;
            return;
        }
        doc->moveToThread(asking);
        job->document = doc;
    });
    connect(t, &QThread::finished, this, [this, job] { finished(job); });
    current_ = job;
    currentThread_ = t;
    unseen_.append(job);
    t->start();
}

void EditorDocumentBuilder::finished(const std::shared_ptr<Job>& job) {
    unseen_.removeOne(job);
    if (job->done)
        return;
    job->done = true;
    if (job != current_) {
        // Abandoned after the worker last looked.
        dispose(job->document);
        job->document = nullptr;
        return;
    }
    currentThread_ = nullptr;
    if (ready_)
        ready_();
}

bool EditorDocumentBuilder::pending() const {
    return current_ != nullptr;
}

void EditorDocumentBuilder::wait() {
    if (!current_ || current_->done)
        return;
    currentThread_->wait();
    current_->done = true;
    currentThread_ = nullptr;
}

QTextDocument* EditorDocumentBuilder::take() {
    if (!current_ || !current_->done)
        return nullptr;
    QTextDocument* doc = current_->document;
    current_.reset();
    return doc;
}

void EditorDocumentBuilder::abandon() {
    if (!current_)
        return;
    current_->abandoned = true;
    if (current_->done)
        dispose(current_->document);
    current_.reset();
    currentThread_ = nullptr;
}

void EditorDocumentBuilder::dispose(QTextDocument* document) {
    if (!document)
        return;
    QThread* t = startThread([document] { delete document; });
    document->moveToThread(t);
    t->start();
}
