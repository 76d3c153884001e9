/*
 * Runs the print window's two commands, print and preview, without the window itself. Each command
 * refuses to start while another is running, then checks that a program is loaded. It then gathers
 * the content: the program's title and path, the date and time, the listing read from the program
 * file, and the tool-path picture saved to a BMP and read back. It lays that content out with a
 * PageBuilder, then paints the pages on the printer or hands them to the preview. Every failure is
 * reported under the procedure name of the command, with fileAccessed naming the file touched
 * last.
 */
#include "tools/PrintCommands.h"

#include "platform/AppPaths.h"
#include "platform/Clock.h"
#include "platform/FileWrite.h"
#include "platform/OperatorPrompts.h"
#include "platform/StatusSink.h"
#include "settings/ErrorNumbers.h"
#include "settings/ErrorReporter.h"
#include "settings/Helpers.h"
#include "settings/ProgramText.h"
#include "settings/TextCodec.h"
#include "tools/PagePainter.h"
#include "tools/PrintOutput.h"

#include <QBuffer>
#include <QLocale>
#include <QPagedPaintDevice>

namespace {
const QString kIdle = QStringLiteral("STATUS: Idle");
const QString kTitle = QStringLiteral("System Message");
// A picture taken from the screen: 96 pixels per inch.
constexpr int kScreenDotsPerMeter = 3780;

// Clears a flag when the command that set it ends, however it ends.
class BusyScope {
public:
    // The constructor sets the flag and the destructor clears it, so it is cleared on every return
    // path of the command, early ones included.
    explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyScope() { flag_ = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& flag_;
};
} // namespace

// Pages are measured with the font system's line heights until setLineHeight replaces them.
PrintCommands::PrintCommands(Ports ports) : p_(ports), lineHeight_(fontLineHeight) {}

void PrintCommands::setStatus(const QString& text) {
    // The text goes to panel 2 of the status sink.
    SetStatusPanel(p_.status, 2, text);
}

PrintCommands::After PrintCommands::cmdPrint(PrintLayout layout, const QString& fontSizeText) {
    // The window stays live while a long listing prints; a second click meanwhile is ignored.
    if (busy_)
        return After::StayOpen;
    // The flag is set only after the busy check, so an ignored click leaves the running command's
    // flag alone.
    BusyScope busy(busy_);
    const QString procedure = QString::fromLatin1(kPrintProcedure);
    setStatus(QStringLiteral("STATUS: Printing..."));
    if (p_.program.ProgramPath.isEmpty()) {
        p_.prompts.messageBox(QStringLiteral("No File in Memory to print!"), MsgButtons::OkOnly,
                              MsgIcon::Exclamation, kTitle);
        setStatus(kIdle);
        return After::Unload;
    }
    // The printer is opened before the dialog, because choosePrinter works on the opened printer;
    // a Graphic-only print skips the dialog and goes to the default printer.
    QPagedPaintDevice* printer = p_.output.openPrinter();
    if (!printer) {
        // Without a printer every later step would fail the same way: one report is enough.
        p_.errors.ReportError(Err::PrinterInformation, procedure);
        setStatus(kIdle);
        return After::Unload;
    }
    // A cancelled dialog closes the printer, and the window stays open.
    if (layout != PrintLayout::Graphic && !p_.output.choosePrinter()) {
        p_.output.closePrinter();
        setStatus(kIdle);
        return After::StayOpen;
    }
    // The picture file is written and the program file read only once a printer has been settled
    // on.
    const PrintContent content = gatherContent(layout, fontSizeText, procedure);
    // The pages are laid out for the printer's printable rectangle in points, and BreakWhenFull
    // lets the builder start new pages as each one fills.
    PageBuilder pages(printer->pageLayout().paintRectPoints().size(), lineHeight_,
                      PageBuilder::Flow::BreakWhenFull);
    pages.setTextWidth(fontTextWidth);
    layoutPrint(layout, content, pages, p_.pump);
    // A paint failure is reported, but the printer is still closed and the status reset
    // afterwards.
    if (!paintDocument(pages.document(), *printer))
        p_.errors.ReportError(Err::PrinterError, procedure);
    p_.output.closePrinter();
    setStatus(kIdle);
    return After::Unload;
}

PrintCommands::After PrintCommands::cmdPrnPreview(PrintLayout layout, const QString& fontSizeText) {
    if (busy_)
        return After::StayOpen;
    BusyScope busy(busy_);
    // The preview needs no printer and sets no status; with no program loaded the window is
    // hidden.
    if (p_.program.ProgramPath.isEmpty()) {
        p_.prompts.messageBox(QStringLiteral("No File in Memory to Preview!"), MsgButtons::OkOnly,
                              MsgIcon::Exclamation, kTitle);
        return After::Hide;
    }
    const PrintContent content =
        gatherContent(layout, fontSizeText, QString::fromLatin1(kPreviewProcedure));
    // KeepOnPage keeps lines on the current page until the layout asks for a new one, and the
    // preview painter shrinks an overfull page.
    PageBuilder pages(p_.output.previewPage().paintRectPoints().size(), lineHeight_,
                      PageBuilder::Flow::KeepOnPage);
    pages.setTextWidth(fontTextWidth);
    layoutPreview(layout, content, pages, p_.pump);
    // take() moves the document out of the builder; the builder is not used after this.
    p_.output.showPreview(pages.take());
    return After::Hide;
}

PrintContent PrintCommands::gatherContent(PrintLayout layout, const QString& fontSizeText,
                                          const QString& procedure) {
    PrintContent c;
    c.title = p_.program.ProgramTitle;
    c.path = p_.program.ProgramPath;
    c.fontSize = fontSizeFromText(fontSizeText);
    const QDateTime now = p_.clock.now();
    // The C locale and fixed patterns give the same date and time text whatever the system locale
    // is.
    c.date = QLocale::c().toString(now.date(), QStringLiteral("yyyy-MM-dd"));
    c.time = QLocale::c().toString(now.time(), QStringLiteral("HH:mm:ss"));
    // Code gathers only the listing, Graphic only the picture, and CodeAndGraphic both.
    if (layout != PrintLayout::Code)
        c.picture = savedPicture(procedure);
    if (layout != PrintLayout::Graphic)
        c.lines = programLines(procedure);
    return c;
}

QImage PrintCommands::savedPicture(const QString& procedure) {
    const QString path = p_.paths.filePath(QString::fromLatin1(kPictureFile));
    // Naming the picture file here means an error report during saving refers to it.
    p_.fileAccessed = path;
    QImage picture = p_.picture.toolPathImage();
    // Stamping 96 dots per inch before encoding puts that resolution in the BMP header.
    picture.setDotsPerMeterX(kScreenDotsPerMeter);
    picture.setDotsPerMeterY(kScreenDotsPerMeter);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The picture is encoded in memory first, so a null or unencodable picture is reported before
    // the file is touched.
    buffer.open(QIODevice::WriteOnly);
    if (picture.isNull() || !picture.save(&buffer, "BMP")) {
        p_.errors.ReportError(Err::PathFileAccessError, procedure);
        return {};
    }
    WriteFailure why = WriteFailure::Other;
    // On failure, why says what went wrong, and programWriteError turns it into the text of the
    // message.
    if (!replaceFileContents(path, bytes, &why)) {
        // The file still holds an older picture, or none: that is not this program's path,
        // so the page goes without it.
        p_.prompts.messageBox(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") +
                                  programWriteError(path, why).description +
                                  QStringLiteral(". The tool path is not printed."),
                              MsgButtons::OkOnly, MsgIcon::Exclamation, kTitle);
        return {};
    }
    // Printed from the file, as it always was: what is on paper is what the file holds.
    p_.fileAccessed = path;
    QImage loaded;
    if (!loaded.load(path, "BMP")) {
        p_.errors.ReportError(Err::FileNotFound, procedure);
        return {};
    }
    return loaded;
}

QStringList PrintCommands::programLines(const QString& procedure) {
    // Any read error is reported against the program file.
    p_.fileAccessed = p_.program.ProgramPath;
    // Yields no value when the file cannot be read; its bytes are decoded as Windows-1252.
    const std::optional<QString> text = readCp1252File(p_.program.ProgramPath);
    if (!text) {
        // The listing ends here; the rest of the page still prints.
        p_.errors.ReportError(Err::FileNotFound, procedure);
        return {};
    }
    // The text is cut into its lines, each kept whole; long lines are wrapped later by the layout.
    return splitTextLines(*text);
}
