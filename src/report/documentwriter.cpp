#include "documentwriter.h"

#include "reporterror.h"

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

void writeFile(const QString &fileName, const QByteArray &data)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw ReportError(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(fileName, file.errorString()));
}

} // namespace

void DocumentWriter::writePdf(const Document &doc, const QString &fileName)
{
    {
        // QPdfWriter only tells that painting failed; find out why first, in words
        QFile probe(fileName);
        if (!probe.open(QIODevice::WriteOnly))
            throw ReportError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                  .arg(fileName, probe.errorString()));
    }
    QPdfWriter writer(fileName);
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
        throw ReportError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
    const int pages = qMax(1, doc.pageCount());
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !writer.newPage()) {
            painter.end();
            throw ReportError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
        }
        painter.save();
        setupPainterForMm(painter, writer.resolution(), writer.resolution());
        paintPage(doc, i, painter);
        painter.restore();
    }
    if (!painter.end())
        throw ReportError(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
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
    QStringList written;
    const int pages = qMax(1, doc.pageCount());
    const QFileInfo info(fileName);
    for (int i = 0; i < pages; ++i) {
        const QString name = pages == 1
                                 ? fileName
                                 : info.path() + QLatin1Char('/') + info.completeBaseName() +
                                       QLatin1Char('-') + QString::number(i + 1) + QStringLiteral(".png");
        const QImage image = renderPage(doc, i, dpi);
        QSaveFile file(name);
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
            throw ReportError(
                QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(name, file.errorString()));
        written.append(name);
    }
    return written;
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
