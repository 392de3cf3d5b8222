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

QByteArray number(double value)
{
    double rounded = std::round(value * 100) / 100;
    if (rounded == 0)
        rounded = 0; // no "-0"
    QByteArray text = QByteArray::number(rounded, 'f', 2);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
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
    return quoted(color.name(QColor::HexRgb));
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
    out += "{\"report\": " + quoted(doc.name) + ", \"pages\": [";
    for (qsizetype p = 0; p < doc.pages.size(); ++p) {
        const Page &page = doc.pages.at(p);
        if (p > 0)
            out += ", ";
        out += "{\"number\": " + QByteArray::number(page.number) + ", \"items\": [";
        for (qsizetype i = 0; i < page.items.size(); ++i) {
            const DrawItem &item = page.items.at(i);
            const QRectF r = item.rectMm;
            if (i > 0)
                out += ", ";
            out += "{\"element\": " + quoted(item.element) + ", \"kind\": \"" + kindName(item.kind) + "\"";
            out += ", \"x\": " + number(r.x()) + ", \"y\": " + number(r.y()) +
                   ", \"w\": " + number(r.width()) + ", \"h\": " + number(r.height());
            out += ", \"text\": " + quoted(item.text());
            out += ", \"font\": {\"family\": " + quoted(item.font.family) +
                   ", \"size\": " + number(item.font.sizePt) +
                   ", \"bold\": " + (item.font.bold ? "true" : "false") +
                   ", \"italic\": " + (item.font.italic ? "true" : "false") + "}";
            out += ", \"color\": " + colorText(item.color);
            out += ", \"fill\": " + (item.fill ? colorText(*item.fill) : QByteArray("null")) + "}";
        }
        out += "]}";
    }
    out += "]}\n";
    return out;
}

void DocumentWriter::writeJson(const Document &doc, const QString &fileName)
{
    writeFile(fileName, toJson(doc));
}

} // namespace report
