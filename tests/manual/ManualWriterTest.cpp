/*
 * These tests check how parseManual turns line-based markup into ManualItem kinds and texts, and
 * that it reports "line" errors for bad input. They also check that writeManualPdf produces a PDF,
 * which is read back with QPdfDocument from an in-memory buffer to check its pages and contents
 * page.
 */
#include "ManualWriter.h"

#include <gtest/gtest.h>
#include <QBuffer>
#include <QPdfDocument>

namespace {
// The leading marks give the kinds: "=" title, "~" subtitle, "@contents", "#" chapter, "##"
// section, "-" bullet, "|" row. The blank line yields no item. Lines that follow a paragraph or an
// indented bullet are joined to it with a space.
const char* kSource = "= Title\n"
                      "~ Subtitle\n"
                      "\n"
                      "Opening words\n"
                      "over two lines.\n"
                      "@contents\n"
                      "# First chapter\n"
                      "Text.\n"
                      "## A section\n"
                      "- a bullet\n"
                      "  that goes on\n"
                      "| G01 | Feed move.\n"
                      "| G02 | Arc | clockwise.\n"
                      "# Second chapter\n"
                      "More.\n";
} // namespace

TEST(ManualWriter, ReadsTheMarkup) {
    QString error;
    const auto items = parseManual(QString::fromLatin1(kSource), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    using K = ManualItem::Kind;
    const std::vector<K> kinds = {K::Title,   K::Subtitle,  K::Paragraph, K::Contents,
                                  K::Chapter, K::Paragraph, K::Section,   K::Bullet,
                                  K::Row,     K::Row,       K::Chapter,   K::Paragraph};
    // This is an ASSERT, so the indexed checks below never run past a short list.
    ASSERT_EQ(items.size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(items[i].kind, kinds[i]) << i;
    EXPECT_EQ(items[2].text, "Opening words over two lines.");
    EXPECT_EQ(items[7].text, "a bullet that goes on");
    EXPECT_EQ(items[8].text, "G01");
    EXPECT_EQ(items[8].second, "Feed move.");
    EXPECT_EQ(items[9].second, "Arc | clockwise."); // only the first bar splits
}

TEST(ManualWriter, RejectsUnknownDirectivesAndAContentsPageBeforeTheTitle) {
    // The first source has an unknown directive and the second puts the contents page before the
    // title. Both must fail with an error that names a line.
    for (const char* source : {"= T\n@index\n", "@contents\n= T\n"}) {
        QString error;
        parseManual(QString::fromLatin1(source), &error);
        EXPECT_TRUE(error.startsWith("line ")) << source;
    }
}

TEST(ManualWriter, TheContentsOnPageTwoNameEachChaptersPage) {
    QString error;
    const auto items = parseManual(QString::fromLatin1(kSource), &error);
    QBuffer pdf;
    ASSERT_TRUE(pdf.open(QIODevice::ReadWrite));
    ASSERT_TRUE(writeManualPdf(items, pdf, &error)) << error.toStdString();
    // Writing left the buffer at its end, so it is rewound before the document reads it.
    pdf.seek(0);
    QPdfDocument doc;
    doc.load(&pdf);
    ASSERT_EQ(doc.pageCount(), 4); // title, contents, one page a chapter
    // Pages are counted from zero here, so index 1 is the second page. Its text has each entry's
    // page: the section shares its chapter's page 3, and the second chapter starts page 4.
    const std::string contents = doc.getAllText(1).text().simplified().toStdString();
    EXPECT_EQ(contents, "Contents First chapter 3 A section 3 Second chapter 4 "
                        "Corvane Pro Manual - page 2");
    EXPECT_TRUE(doc.getAllText(3).text().startsWith("Second chapter"));
}
