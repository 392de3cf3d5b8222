#include "documentwriter.h"

#include "pngpageset.h"
#include "reporterror.h"
#include "writeerror_p.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <cmath>

namespace report {

namespace {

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

void paintPdf(const Document &doc, QSaveFile &file, const QString &fileName)
{
    QPdfWriter writer(&file);
    const QSizeF size = doc.pageSizeMm;
    const bool landscape = size.width() > size.height();
    const QPageSize pageSize(landscape ? size.transposed() : size, QPageSize::Millimeter);
    writer.setPageLayout(QPageLayout(pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0)));
    writer.setResolution(1200);
    writer.setTitle(doc.name);
    writer.setCreator(QStringLiteral("orven-reports"));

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
}

} // namespace

void DocumentWriter::writePdf(const Document &doc, const QString &fileName)
{
    checkTarget(fileName);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw writeError(fileName, file);
    paintPdf(doc, file, fileName);
    if (!completelyWritten(file) || !file.commit())
        throw writeError(fileName, file);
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
            out.append(", \"text\": ").append(quoted(item.text()));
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

void DocumentWriter::writeJson(const Document &doc, const QString &fileName)
{
    writeFile(fileName, toJson(doc));
}

} // namespace report
