// Feeds arbitrary text to the Oracle dialect: the tokenizer and translator (plain input), the date
// reader ("@D:" text, newline, mask), the number masks ("@N:" number, newline, mask) and the number
// reader ("@P:" text). Anything may be refused with an error; nothing may crash, hang or leak.
#include "db/error.h"
#include "plantdb/dialect/oracleformat.h"
#include "plantdb/dialect/oracletranslator.h"
#include "plantdb/dialect/sqltokenizer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using plantdb::OracleFormat;

namespace {

void checkTokenizer(const QString &sql)
{
    QString joined;
    for (const plantdb::SqlToken &token : plantdb::SqlTokenizer::tokenize(sql))
        joined += token.text;
    if (joined != sql)
        std::abort(); // the tokens must give the statement back
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString body = input.mid(3);
    const qsizetype newline = body.indexOf(QLatin1Char('\n'));
    const QString first = newline < 0 ? body : body.left(newline);
    const QString second = newline < 0 ? QString() : body.mid(newline + 1);
    try {
        if (input.startsWith(QLatin1String("@D:"))) {
            const QDateTime date = OracleFormat::parseDate(first, second, true);
            OracleFormat::formatDate(date, second, false);
        } else if (input.startsWith(QLatin1String("@N:"))) {
            const OracleFormat::Decimal value =
                OracleFormat::parseNumber(first, QLatin1Char('.'), QLatin1Char(','), false);
            OracleFormat::formatNumber(value, second, QLatin1Char(','), QLatin1Char('.'));
            OracleFormat::round(value, int(second.size()) - 8);
        } else if (input.startsWith(QLatin1String("@P:"))) {
            OracleFormat::parseNumber(body, QLatin1Char(','), QLatin1Char('.'), true);
        } else {
            try {
                checkTokenizer(input);
            } catch (const db::Error &) {
            }
            plantdb::OracleTranslator().translate(input);
        }
    } catch (const db::Error &) {
        // refused with a message: fine
    }
    return 0;
}
