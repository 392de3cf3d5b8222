// Prints the translation of every statement file given (or of every file in a given folder, in name
// order), so that the translations of two builds can be compared line for line. The fuzz pass builds
// it with clang and compares its output with the GCC build's: evaluation-order faults show there.
#include "db/error.h"
#include "plantdb/dialect/oracletranslator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

namespace {

void translateFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "translate_corpus: cannot read %s\n", qPrintable(path));
        return;
    }
    const QString input = QString::fromUtf8(file.readAll());
    QByteArray out = "== " + QFileInfo(path).fileName().toUtf8() + '\n';
    try {
        for (const QString &statement : plantdb::OracleTranslator().translate(input))
            out += statement.toUtf8() + '\n';
    } catch (const db::Error &e) {
        out += "refused: " + e.message().toUtf8() + '\n';
    }
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QString path = QFile::decodeName(argv[i]);
        const QFileInfo info(path);
        if (!info.isDir()) {
            translateFile(path);
            continue;
        }
        const QDir dir(path);
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
            translateFile(dir.filePath(name));
    }
    return 0;
}
