// The sources send no query whose reply is read past the command layer's own asking again: after
// a query ("e", "s", "/", "$", ">", "%", "?") the first read is DriverGet with the error box
// allowed (quiet within an operation; either way a lost reply is asked for again) or the pending
// reply's read ProcessRX_Buf, never a WaitForReply that may read nothing at all, nor the link's
// own rxProcessChar. Move supervision's polls alone read without asking again (GetQuiet), since
// their loops ask again themselves.
#include "links/CommandLayer.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

struct Source {
    QString path; // relative to src/
    QString text;
};

std::vector<Source> sources() {
    std::vector<Source> out;
    const QString root = testpaths::in(testpaths::sourceDir);
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // Comments say nothing of what is sent.
        QString text = QString::fromUtf8(f.readAll());
        text.remove(QRegularExpression(QStringLiteral("//[^\n]*")));
        out.push_back({path.mid(root.size() + 1), text});
    }
    return out;
}

// The command layer and the two roads below it read as they must.
bool insideTheLayer(const QString& path) {
    return path == QLatin1String("links/ControllerCommandLayer.cpp") ||
           path.startsWith(QLatin1String("links/Rx720Link")) ||
           path.startsWith(QLatin1String("links/UsbLink")) ||
           path.startsWith(QLatin1String("links/BoardLink"));
}

// What the first read after a query at `from` is, and whether it asks again.
QString firstRead(const QString& text, qsizetype from, const QString& path) {
    static const QRegularExpression kRead(QStringLiteral(
        "\\b(DriverGet|ProcessRX_Buf|GetQuiet|WaitForReply|WaitForCounterReply|rxProcessChar|"
        "DriverSend)\\s*\\("));
    const QRegularExpressionMatch m = kRead.match(text, from);
    if (!m.hasMatch())
        return QStringLiteral("no read");
    const QString call = m.captured(1);
    if (call == QLatin1String("DriverGet")) {
        const qsizetype end = text.indexOf(QLatin1Char(';'), m.capturedEnd());
        const QString args = text.mid(m.capturedEnd(), end - m.capturedEnd()).simplified();
        return args.endsWith(QLatin1String("true)")) ? QString()
                                                     : QStringLiteral("DriverGet without asking");
    }
    if (call == QLatin1String("ProcessRX_Buf"))
        return QString();
    if (call == QLatin1String("GetQuiet") && path == QLatin1String("motion/MoveSupervision.cpp"))
        return QString();
    if (call == QLatin1String("DriverSend"))
        return QStringLiteral("another command before any read");
    return call;
}

TEST(QueryReadSource, EveryQueryIsReadThroughTheCommandLayersAskingAgain) {
    const std::vector<Source> all = sources();
    ASSERT_GT(all.size(), 100u);
    static const QRegularExpression kSend(
        QStringLiteral("\\bDriverSend\\s*\\(\\s*QStringLiteral\\(\"([^\"]*)\"\\)"));
    QStringList wrong;
    int queries = 0;
    for (const Source& s : all) {
        if (insideTheLayer(s.path))
            continue;
        for (auto it = kSend.globalMatch(s.text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (!IsBoardQuery(m.captured(1)))
                continue;
            ++queries;
            const QString read = firstRead(s.text, m.capturedEnd(), s.path);
            if (!read.isEmpty()) {
                const qsizetype line = s.text.left(m.capturedStart()).count(QLatin1Char('\n')) + 1;
                wrong << s.path + QLatin1Char(':') + QString::number(line) + QStringLiteral(" \"") +
                             m.captured(1) + QStringLiteral("\": ") + read;
            }
        }
        if (s.text.contains(QRegularExpression(QStringLiteral("\\brxProcessChar\\s*\\("))))
            wrong << s.path + QStringLiteral(": reads the link past the command layer");
    }
    EXPECT_GT(queries, 10);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
}

// The split itself: the commands that only read are queries, every other one acts.
TEST(QueryReadSource, QueriesAreTheCommandsThatOnlyRead) {
    for (const char* q : {"e", "E", "e1", "s", "/", "$", ">50", ">16327", "%", "?"})
        EXPECT_TRUE(IsBoardQuery(QLatin1String(q))) << q;
    for (const char* a : {"Q",
                          "v1000",
                          "m0,0,440,0",
                          "t1,2,0,0,5,0",
                          "a1,2,3,4,1",
                          "L0,0,0,0",
                          "l1,2,3,4",
                          "c1,0",
                          "f100,4000,2000",
                          "(30",
                          ")",
                          "{",
                          "}",
                          "j0",
                          "J1",
                          "i1",
                          "G120,600,1200,6000,60000",
                          "p1,2,2",
                          ";1",
                          "D1,1,0,0",
                          "B0,0,0,0",
                          "2~",
                          "X1",
                          "",
                          "k768",
                          "z3",
                          "u15"})
        EXPECT_FALSE(IsBoardQuery(QLatin1String(a))) << a;
}

} // namespace
