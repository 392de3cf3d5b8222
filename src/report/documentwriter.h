#pragma once

#include "document.h"
#include "pdfmetadata.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

namespace report {

// Writes a laid-out document to files. Every writer paints through paintPage(), so a file shows the
// same lines on the same pages as the screen. Failures throw ReportError naming the file.
class DocumentWriter
{
public:
    // One PDF page per page, fonts embedded, text extractable. Written to a temporary file beside
    // fileName and renamed over it when complete: a failure leaves an existing file as it was.
    static void writePdf(const Document &doc, const QString &fileName);
    // The same pages as PDF/A-1b, for archiving: fonts embedded, an sRGB output intent, and XMP metadata
    // from `metadata`, with the content fingerprint (contentHash()) as the document's identifier
    // ("dc:identifier"). Written like writePdf().
    static void writePdfA(const Document &doc, const QString &fileName, const PdfMetadata &metadata);
    // The content fingerprint written into a PDF/A by writePdfA(), read back from the file; empty when
    // the file cannot be read or holds none.
    static QByteArray pdfContentHash(const QString &fileName);
    // SHA-256 (hex) of what the pages show: every item and image, but not the date and time of
    // generation. Two generations of unchanged data give the same hash.
    static QByteArray contentHash(const Document &doc);
    // One image per page at `dpi`, white paper.
    static QImage renderPage(const Document &doc, int index, double dpi);
    // The pages go to the folder "DIR/NAME" for "DIR/NAME.png", as NAME-1.png, NAME-2.png, ...; the
    // folder's old pages are replaced all at once (see PngPageSet). Returns the files written.
    static QStringList writePng(const Document &doc, const QString &fileName, double dpi = 150);
    // The page dump: {"report", "pages": [{"number", "items": [{"element", "kind", "x", "y", "w", "h",
    // "text", "font": {"family", "size", "bold", "italic"}, "color", "fill"}]}]}, millimetres with two
    // decimals.
    static QByteArray toJson(const Document &doc);
    static void writeJson(const Document &doc, const QString &fileName);
};

} // namespace report
