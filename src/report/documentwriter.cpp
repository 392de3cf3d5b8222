#include "documentwriter.h"

#include "pngpageset.h"
#include "reporterror.h"
#include "writeerror_p.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTimeZone>
#include <cerrno>
#include <cmath>
#include <optional>

namespace report {

namespace {

QByteArray pageDump(const Document &doc, const QStringList &blankElements);

// Millimetres with at most two decimals, trailing zeros dropped ("61.3", "8").
QByteArray number(double value)
{
    long long cents = std::llround(value * 100);
    QByteArray text;
    if (cents < 0) {
        text.append('-');
        cents = -cents;
    }
    text.append(QByteArray::number(cents / 100));
    const int fraction = int(cents % 100);
    if (fraction != 0) {
        text.append('.').append(char('0' + fraction / 10));
        if (fraction % 10 != 0)
            text.append(char('0' + fraction % 10));
    }
    return text;
}

QByteArray quoted(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                out += "\\u" + QByteArray::number(int(c), 16).rightJustified(4, '0');
            else
                out += c; // bytes of multi-byte characters pass through as they are
        }
    }
    out += '"';
    return out;
}

QByteArray colorText(const QColor &color)
{
    static const char digits[] = "0123456789abcdef";
    const QRgb rgb = color.rgb();
    QByteArray text("\"#000000\"");
    const int parts[3] = {qRed(rgb), qGreen(rgb), qBlue(rgb)};
    for (int i = 0; i < 3; ++i) {
        text[2 + 2 * i] = digits[parts[i] >> 4];
        text[3 + 2 * i] = digits[parts[i] & 15];
    }
    return text;
}

const char *kindName(DrawItem::Kind kind)
{
    switch (kind) {
    case DrawItem::Kind::Rect:
        return "rect";
    case DrawItem::Kind::Line:
        return "line";
    case DrawItem::Kind::Image:
        return "image";
    default:
        return "text";
    }
}

// Whether every byte written so far reached the temporary file. QSaveFile would commit a file whose
// buffered write failed half way (a full disk): its error state is the only trace of that.
bool completelyWritten(QSaveFile &file)
{
    return file.flush() && file.error() == QFileDevice::NoError;
}

// The file to replace is missing or a plain file. A link would be followed onto whatever it points
// at (the plant database, another user's file); a FIFO or a device would be swapped for a file.
void checkTarget(const QString &fileName)
{
    const QFileInfo target(fileName);
    if (target.isSymLink())
        throw ReportError(
            QStringLiteral("\"%1\" é um link: o relatório não grava através dele. Escolha outro "
                           "nome para o arquivo de saída.")
                .arg(fileName));
    if (target.exists() && !target.isFile())
        throw ReportError(
            QStringLiteral("\"%1\" não é um arquivo comum (é uma pasta, um FIFO ou um "
                           "dispositivo): o relatório não o substitui. Escolha outro nome para o "
                           "arquivo de saída.")
                .arg(fileName));
}

// Every output goes to a temporary file beside its target and replaces it only when complete: a
// failed write leaves the file that was there as it was.
void writeFile(const QString &fileName, const QByteArray &data)
{
    checkTarget(fileName);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !completelyWritten(file) ||
        !file.commit())
        throw writeError(fileName, file);
}

QByteArray xmlText(const QString &text)
{
    return text.toHtmlEscaped().toUtf8();
}

// "2026-12-02T18:30:05-03:00", as XMP writes dates.
QByteArray xmpDate(const QDateTime &when)
{
    const int offsetMinutes = when.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2:%3")
                             .arg(offsetMinutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(offsetMinutes) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offsetMinutes) % 60, 2, 10, QLatin1Char('0'));
    return (when.toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")) + zone).toUtf8();
}

const char ContentHashPrefix[] = "<dc:identifier>sha256:";

// The XMP dates of a PDF/A file until the file is written: as long as every date xmpDate() writes, so
// putting the real instant in its place moves no byte of the file.
QByteArray creationPlaceholder()
{
    return QByteArrayLiteral("0000-00-00T00:00:00+00:00");
}

// Puts the creation instant of the document information dictionary ("/CreationDate (D:...)", as Qt
// wrote it while painting) in place of the XMP placeholder, so that both say the same instant as
// PDF/A requires.
void stampXmpCreation(QByteArray &pdf)
{
    // "(D:YYYYMMDDHHmmSS" then "Z", "+HH'mm'" or "-HH'mm'" (or nothing: the zone is unknown)
    static const QRegularExpression infoDate(
        QStringLiteral(R"(^\(D:(\d{4})(\d\d)(\d\d)(\d\d)(\d\d)(\d\d)(?:Z|([+-])(\d\d)'(\d\d)'?)?\))"));
    const QByteArray key = QByteArrayLiteral("/CreationDate ");
    const qsizetype at = pdf.indexOf(key);
    const QRegularExpressionMatch m = at < 0
                                          ? QRegularExpressionMatch()
                                          : infoDate.match(QString::fromLatin1(pdf.mid(at + key.size(), 40)));
    QByteArray when;
    if (m.hasMatch()) {
        const QString sign = m.captured(7).isEmpty() ? QStringLiteral("+") : m.captured(7);
        const QString hours = m.captured(8).isEmpty() ? QStringLiteral("00") : m.captured(8);
        const QString minutes = m.captured(9).isEmpty() ? QStringLiteral("00") : m.captured(9);
        when =
            QStringLiteral("%1-%2-%3T%4:%5:%6")
                .arg(m.captured(1), m.captured(2), m.captured(3), m.captured(4), m.captured(5), m.captured(6))
                .toLatin1() +
            (sign + hours + QLatin1Char(':') + minutes).toLatin1();
    } else {
        when = xmpDate(QDateTime::currentDateTime()); // Qt wrote no date: the XMP still needs one
    }
    if (when.size() == creationPlaceholder().size())
        pdf.replace(creationPlaceholder(), when);
}

// The XMP packet of a PDF/A-1b file. Qt writes the document information dictionary (title, creator,
// producer) itself: the packet repeats those entries word for word, as PDF/A asks. Only schemas that
// PDF/A-1 predefines are used (Dublin Core, XMP basic, Adobe PDF, PDF/A identification), so no
// extension schema has to be described.
QByteArray xmpPacket(const PdfMetadata &m, const QByteArray &contentHash, const QByteArray &date)
{
    QStringList facts;
    if (!m.company.isEmpty())
        facts << QStringLiteral("Empresa: ") + m.company;
    if (!m.line.isEmpty())
        facts << QStringLiteral("Linha: ") + m.line;
    if (m.slaughterDate.isValid())
        facts << QStringLiteral("Data de abate: ") + m.slaughterDate.toString(QStringLiteral("dd/MM/yyyy"));
    QByteArray x;
    x += "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
         "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
         "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
         "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n";
    x += "<dc:format>application/pdf</dc:format>\n";
    x += "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + xmlText(m.title) +
         "</rdf:li></rdf:Alt></dc:title>\n";
    if (!facts.isEmpty())
        x += "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">" +
             xmlText(facts.join(QStringLiteral("; "))) + "</rdf:li></rdf:Alt></dc:description>\n";
    if (!m.company.isEmpty())
        x += "<dc:publisher><rdf:Bag><rdf:li>" + xmlText(m.company) + "</rdf:li></rdf:Bag></dc:publisher>\n";
    if (!m.line.isEmpty())
        x += "<dc:coverage>" + xmlText(m.line) + "</dc:coverage>\n";
    if (m.slaughterDate.isValid())
        x += "<dc:date><rdf:Seq><rdf:li>" + m.slaughterDate.toString(Qt::ISODate).toUtf8() +
             "</rdf:li></rdf:Seq></dc:date>\n";
    x += ContentHashPrefix + contentHash + "</dc:identifier>\n";
    x += "</rdf:Description>\n"
         "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
         "<xmp:CreatorTool>" +
         xmlText(m.program) + "</xmp:CreatorTool>\n<xmp:CreateDate>" + date +
         "</xmp:CreateDate>\n<xmp:ModifyDate>" + date + "</xmp:ModifyDate>\n<xmp:MetadataDate>" + date +
         "</xmp:MetadataDate>\n</rdf:Description>\n"
         "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
         "<pdf:Producer>Qt " QT_VERSION_STR "</pdf:Producer>\n";
    if (!facts.isEmpty())
        x += "<pdf:Keywords>" + xmlText(facts.join(QStringLiteral("; "))) + "</pdf:Keywords>\n";
    x += "</rdf:Description>\n"
         "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
         "<pdfaid:part>1</pdfaid:part>\n<pdfaid:conformance>B</pdfaid:conformance>\n"
         "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
    return x;
}

// Qt's PDF engine keeps the fonts it embeds in a hash table and writes them in the table's order, which
// follows the process's random hash seed: two files of the same pages would differ beyond their
// creation date. While the engine builds its tables (from the writer's creation to the painter's end)
// the seed is fixed; tables made elsewhere meanwhile only get a fixed seed, each keeps its own.
class FixedHashSeed
{
public:
    FixedHashSeed() : m_wasFixed(size_t(QHashSeed::globalSeed()) == 0)
    {
        QHashSeed::setDeterministicGlobalSeed();
    }
    ~FixedHashSeed()
    {
        // a process that runs with a fixed seed (QT_HASH_SEED=0) keeps it
        if (!m_wasFixed)
            QHashSeed::resetRandomGlobalSeed();
    }
    FixedHashSeed(const FixedHashSeed &) = delete;
    FixedHashSeed &operator=(const FixedHashSeed &) = delete;

private:
    bool m_wasFixed;
};

// Passes what the PDF engine writes on to the file, but holds the last bytes back until the end, so
// that the trailer's document identifier can be set: Qt 6.4 draws a random one for PDF/A, and two files
// of the same pages would differ there. The identifier becomes the first half of the content
// fingerprint, the same for the same pages.
class TrailerDevice : public QIODevice
{
public:
    explicit TrailerDevice(QIODevice *file) : m_file(file) { open(QIODevice::WriteOnly); }

    // Sets the identifier (32 hex digits) in the held trailer and writes it out.
    bool finish(const QByteArray &identifier)
    {
        static const QByteArray mark("/ID [ <");
        if (identifier.size() == 32) {
            const qsizetype at = m_held.lastIndexOf(mark);
            if (at >= 0) {
                const qsizetype first = at + mark.size();
                const qsizetype second = m_held.indexOf('<', first + 32);
                if (m_held.mid(first + 32, 1) == ">" && second > 0 && m_held.mid(second + 33, 1) == ">") {
                    m_held.replace(first, 32, identifier);
                    m_held.replace(second + 1, 32, identifier);
                }
            }
        }
        const bool ok = m_failed ? false : m_file->write(m_held) == m_held.size();
        m_held.clear();
        return ok;
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        m_held.append(data, size);
        if (m_held.size() > HeldBytes) {
            const qsizetype out = m_held.size() - HeldBytes;
            if (m_file->write(m_held.constData(), out) != out) {
                m_failed = true;
                return -1;
            }
            m_held.remove(0, out);
        }
        return size;
    }

private:
    static constexpr qsizetype HeldBytes = 4096;
    QIODevice *m_file;
    QByteArray m_held;
    bool m_failed = false;
};

// Paints the pages into `target` (the file itself, or a buffer in front of it); failures name `file`.
void paintPdf(const Document &doc, QIODevice &target, const QSaveFile &file, const QString &fileName,
              const PdfMetadata *archive = nullptr)
{
    const FixedHashSeed fixedSeed;
    TrailerDevice device(&target);
    const QByteArray contentHash = archive ? DocumentWriter::contentHash(doc) : QByteArray();
    // the writer goes before the device it writes to
    std::optional<QPdfWriter> pdf(std::in_place, &device);
    QPdfWriter &writer = *pdf;
    const QSizeF size = doc.pageSizeMm;
    const bool landscape = size.width() > size.height();
    const QPageSize pageSize(landscape ? size.transposed() : size, QPageSize::Millimeter);
    writer.setPageLayout(QPageLayout(pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
    writer.setResolution(1200);
    writer.setTitle(doc.name);
    writer.setCreator(QStringLiteral("orven-reports"));
    if (archive) {
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        writer.setTitle(archive->title);
        writer.setCreator(archive->program);
        writer.setDocumentXmpMetadata(xmpPacket(*archive, contentHash, creationPlaceholder()));
    }

    QPainter painter;
    if (!painter.begin(&writer))
        throw writeError(fileName, file);
    const int pages = qMax(1, doc.pageCount());
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !writer.newPage()) {
            painter.end();
            throw writeError(fileName, file);
        }
        painter.save();
        setupPainterForMm(painter, writer.resolution(), writer.resolution());
        paintPage(doc, i, painter);
        painter.restore();
    }
    if (!painter.end())
        throw writeError(fileName, file);
    pdf.reset();
    if (!device.finish(contentHash.left(32)))
        throw writeError(fileName, file);
}

} // namespace

void DocumentWriter::writePdf(const Document &doc, const QString &fileName)
{
    checkTarget(fileName);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw writeError(fileName, file);
    paintPdf(doc, file, file, fileName);
    if (!completelyWritten(file) || !file.commit())
        throw writeError(fileName, file);
}

void DocumentWriter::writePdfA(const Document &doc, const QString &fileName, const PdfMetadata &metadata)
{
    checkTarget(fileName);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw writeError(fileName, file);
    // Painted in memory first: the creation instant Qt writes into the information dictionary is only
    // known once the pages are written, and the XMP packet must say the same instant.
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        paintPdf(doc, buffer, file, fileName, &metadata);
    }
    stampXmpCreation(pdf);
    if (file.write(pdf) != pdf.size() || !completelyWritten(file) || !file.commit())
        throw writeError(fileName, file);
}

QByteArray DocumentWriter::pdfContentHash(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // the metadata stream is never compressed in a PDF/A file
    const QByteArray data = file.readAll();
    const qsizetype start = data.lastIndexOf(ContentHashPrefix);
    if (start < 0)
        return {};
    const qsizetype from = start + qsizetype(sizeof(ContentHashPrefix)) - 1;
    const qsizetype end = data.indexOf('<', from);
    const QByteArray hash = end < 0 ? QByteArray() : data.mid(from, end - from);
    return hash.size() == 64 ? hash : QByteArray();
}

QByteArray DocumentWriter::contentHash(const Document &doc)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(pageDump(doc, doc.printTimeElements));
    for (const QImage &image : doc.images) {
        const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
        hash.addData(QByteArray::number(rgb.width()) + 'x' + QByteArray::number(rgb.height()));
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(rgb.constBits()), rgb.sizeInBytes()));
    }
    return hash.result().toHex();
}

QImage DocumentWriter::renderPage(const Document &doc, int index, double dpi)
{
    const QSize sizePx(qRound(doc.pageSizeMm.width() / 25.4 * dpi),
                       qRound(doc.pageSizeMm.height() / 25.4 * dpi));
    QImage image(sizePx, QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    setupPainterForMm(painter, dpi, dpi);
    paintPage(doc, index, painter);
    return image;
}

QStringList DocumentWriter::writePng(const Document &doc, const QString &fileName, double dpi)
{
    const PngPageSet set(fileName);
    return set.write(qMax(1, doc.pageCount()), [&](int index) {
        // Encoded in memory: a write that fails (a full disk) is told by our own message, not by the
        // PNG library's English on the terminal.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!renderPage(doc, index, dpi).save(&buffer, "PNG"))
            throw ReportError(QStringLiteral("Não foi possível gerar a imagem PNG da página %1 (memória "
                                             "insuficiente?).")
                                  .arg(index + 1));
        return bytes;
    });
}

QByteArray DocumentWriter::toJson(const Document &doc)
{
    return pageDump(doc, {});
}

namespace {

QByteArray pageDump(const Document &doc, const QStringList &blankElements)
{
    QByteArray out;
    out.reserve(1024 + doc.pages.size() * 64);
    out.append("{\"report\": ").append(quoted(doc.name)).append(", \"pages\": [");
    for (qsizetype p = 0; p < doc.pages.size(); ++p) {
        const Page &page = doc.pages.at(p);
        if (p > 0)
            out.append(", ");
        out.append("{\"number\": ").append(QByteArray::number(page.number)).append(", \"items\": [");
        for (qsizetype i = 0; i < page.items.size(); ++i) {
            const DrawItem &item = page.items.at(i);
            const QRectF r = item.rectMm;
            if (i > 0)
                out.append(", ");
            out.append("{\"element\": ").append(quoted(item.element));
            out.append(", \"kind\": \"").append(kindName(item.kind)).append('"');
            out.append(", \"x\": ").append(number(r.x()));
            out.append(", \"y\": ").append(number(r.y()));
            out.append(", \"w\": ").append(number(r.width()));
            out.append(", \"h\": ").append(number(r.height()));
            out.append(", \"text\": ")
                .append(quoted(blankElements.contains(item.element) ? QString() : item.text()));
            out.append(", \"font\": {\"family\": ").append(quoted(item.font.family));
            out.append(", \"size\": ").append(number(item.font.sizePt));
            out.append(", \"bold\": ").append(item.font.bold ? "true" : "false");
            out.append(", \"italic\": ").append(item.font.italic ? "true" : "false").append('}');
            out.append(", \"color\": ").append(colorText(item.color));
            out.append(", \"fill\": ")
                .append(item.fill ? colorText(*item.fill) : QByteArray("null"))
                .append('}');
        }
        out.append("]}");
    }
    out.append("]}\n");
    return out;
}

} // namespace

void DocumentWriter::writeJson(const Document &doc, const QString &fileName)
{
    writeFile(fileName, toJson(doc));
}

} // namespace report
