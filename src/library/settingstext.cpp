/*
 * Turns settings text, from the host or from a file, into NAME=VALUE lines and looks values up in
 * them. Host bytes come in through fromAnsi, while readFile decodes a file's bytes and checks them
 * through a temporary SettingsText before it hands back plain text. line() and embedded() work the
 * other way: they build such text and refuse whatever splitLines would later cut apart. An object
 * holds nothing but its split lines, so a lookup changes no state.
 */
#include "settingstext.h"

#include "companycode.h"
#include "db/error.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cstring>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace library {

namespace {

#ifndef Q_OS_WIN
// Windows-1252 bytes 0x80..0x9F; the five bytes the code page leaves undefined keep their C1 code
// points, as Windows itself converts them.
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
#endif

} // namespace

SettingsText::SettingsText(const QString &text) : m_lines(splitLines(text)) {}

// Where Windows is present the system converts the bytes; elsewhere each byte becomes exactly one
// character through the table above.
QString SettingsText::fromAnsi(const char *text)
{
    if (!text)
        return {};
    const int length = int(std::strlen(text));
#ifdef Q_OS_WIN
    // MultiByteToWideChar treats a length of zero as an error, so an empty text must leave before
    // the call.
    if (length == 0)
        return {};
    // The first call has no buffer and only measures. Because the length is passed explicitly, no
    // terminator is counted or written, and the QString is sized to exactly the converted text.
    const int wide = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
    QString out(wide, Qt::Uninitialized);
    MultiByteToWideChar(CP_ACP, 0, text, length, reinterpret_cast<wchar_t *>(out.data()), wide);
    return out;
#else
    QString out;
    out.reserve(length);
    for (int i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Outside 0x80..0x9F the code page agrees with Latin-1, so the byte is its own code point:
        // 0xE7 stays U+00E7, while 0x80 takes table entry 0, U+20AC.
        out.append(byte >= 0x80 && byte <= 0x9F ? QChar(Cp1252High[byte - 0x80]) : QChar(byte));
    }
    return out;
#endif
}

// Blank lines inside the text are kept, so an index plus one is the line number a user sees in an
// editor; readFile's messages rely on this. "A=1\r\n\r\nB=2" gives "A=1", "" and "B=2".
QStringList SettingsText::splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        // CR LF is one line end: without this skip the LF would add an empty line after each real
        // one.
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // A text that closes with a line end has start equal to n here and gets no extra empty line.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QString SettingsText::value(const QString &key) const
{
    for (const QString &line : m_lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // Only the first "=" separates, so a value may itself hold one: "PASSWORD=a=b" gives
        // "a=b". A line "NAME=" gives an empty value, which the caller can't tell from a missing
        // name.
        if (QStringView(line).left(eq).compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

QString SettingsText::strayLine() const
{
    for (const QString &line : m_lines) {
        if (!line.isEmpty() && !line.contains(QLatin1Char('=')))
            return line;
    }
    return {};
}

QString SettingsText::line(const QString &key, const QString &value)
{
    const auto hasLineEnd = [](const QString &text) {
        return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    };
    // An "=" in the key would move the split: key "A=B" with value "1" would read back as name "A"
    // and value "B=1". An empty key is refused as well.
    if (key.isEmpty() || key.contains(QLatin1Char('=')) || hasLineEnd(key))
        throw db::Error(QStringLiteral("\"%1\" não serve de nome no texto de configuração.").arg(key));
    if (hasLineEnd(value))
        throw db::Error(QStringLiteral("O valor de %1 contém uma quebra de linha (CR ou LF), que o texto de "
                                       "configuração tomaria por outra linha.")
                            .arg(key));
    return key + QLatin1Char('=') + value;
}

QString SettingsText::readFile(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        throw db::Error(
            QStringLiteral(
                "O arquivo de configuração \"%1\" não existe: confira o caminho dado em --settings.")
                .arg(fileName));
    if (!info.isFile())
        throw db::Error(
            QStringLiteral("\"%1\" não é um arquivo comum: --settings espera o arquivo de configuração.")
                .arg(fileName));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("O arquivo de configuração \"%1\" não pôde ser lido (%2): confira as "
                                       "permissões.")
                            .arg(fileName, file.errorString()));
    // a settings file is a few lines; anything much larger is not one
    const QByteArray bytes = file.read(64 * 1024 + 1);
    // The read asks for one byte more than the limit, so 65536 bytes pass and 65537 prove the file
    // too big without loading the rest.
    if (bytes.size() > 64 * 1024)
        throw db::Error(
            QStringLiteral("O arquivo de configuração \"%1\" é grande demais para um texto de configuração.")
                .arg(fileName));
    QStringDecoder utf8(QStringDecoder::Utf8);
    // Assigning to a QString runs the decoder, so hasError() can be asked only after this line.
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = fromAnsi(bytes.constData());
    // A byte order mark left in front would become part of the first line's name, and value()
    // would not find that name.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // The raw bytes are searched, not the text, because fromAnsi stops at the first zero and would
    // hide it along with what follows.
    if (bytes.contains('\0'))
        throw db::Error(QStringLiteral("O arquivo de configuração \"%1\" não é texto.").arg(fileName));

    // The checks below use the same parsing the text will get later, so name matching and
    // first-line-wins apply here too.
    const SettingsText settings(text);
    // Only the line number is named: the line may hold a password cut in two.
    for (qsizetype i = 0; i < settings.lines().size(); ++i) {
        const QString &line = settings.lines().at(i);
        if (!line.isEmpty() && !line.contains(QLatin1Char('=')))
            throw db::Error(QStringLiteral("O arquivo de configuração \"%1\" tem na linha %2 um texto sem "
                                           "\"=\": cada linha é NOME=VALOR.")
                                .arg(fileName)
                                .arg(i + 1));
    }
    // Also refuses a "SERVER NAME=" line with nothing after it.
    if (settings.value(ServerName).isEmpty())
        throw db::Error(QStringLiteral("O arquivo de configuração \"%1\" não tem a linha \"SERVER NAME=...\" "
                                       "(o serviço Oracle, a fonte de dados ODBC ou sqlite:ARQUIVO).")
                            .arg(fileName));
    if (const QString company = settings.value(DefaultCompany); !company.isEmpty()) {
        try {
            // Called only for its exception; the parsed code is dropped. An absent or empty
            // DEFAULT COMPANY skips the check.
            CompanyCode::fromText(company, DefaultCompany);
        } catch (const db::Error &) {
            throw db::Error(
                QStringLiteral("O arquivo de configuração \"%1\" tem um DEFAULT COMPANY que não é "
                               "um código de empresa: informe um número de -%2 a %2.")
                    .arg(fileName, QString::number(CompanyCode::Limit, 'f', 0)));
        }
    }
#ifndef Q_OS_WIN
    // A password others can read is no longer a secret; the plant must close the file first.
    if (!settings.value(Password).isEmpty() && info.permissions().testFlag(QFileDevice::ReadOther))
        throw db::Error(
            QStringLiteral("O arquivo de configuração \"%1\" guarda uma senha (PASSWORD) e qualquer "
                           "usuário pode lê-lo: deixe-o legível só pelo dono (chmod 600) e rode "
                           "de novo.")
                .arg(fileName));
#endif
    return text;
}

QString SettingsText::embedded(const QString &databaseFile, const QString &userName)
{
    // The path is made absolute so that the text still names the same file if the working
    // directory changes. Both parts pass through line(), so a path or user name with a line end
    // throws instead of adding a setting.
    return line(ServerName, QStringLiteral("sqlite:") + QFileInfo(databaseFile).absoluteFilePath()) +
           QStringLiteral("\r\n") + line(UserName, userName);
}

} // namespace library
