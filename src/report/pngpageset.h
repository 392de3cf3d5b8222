#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace report {

// The pages of a report written as PNG images for "DIR/NAME.png": the folder DIR/NAME holding
// NAME-1.png, NAME-2.png, ... and nothing else. A new set is written whole into a folder of its own
// beside it ("DIR/NAME.XXXXXXXX.tmp") and then swapped with the old one in one step, so that the folder
// always holds either the old pages or the new ones, never a mix; the old set is removed afterwards. A
// run that is killed leaves at most such a temporary folder, which the next run removes.
//
// Nothing is ever written through a link: the pages are new files in a new folder, and the set in
// place is replaced by renaming, which never follows links. Failures throw ReportError (Portuguese,
// naming the folder).
class PngPageSet
{
public:
    explicit PngPageSet(const QString &fileName);

    QString folder() const { return m_folder; }
    QString pageFile(int page) const;

    // Throws ReportError unless the folder is missing or is a set this writer may replace: a real
    // folder (not a link) holding only regular files named NAME-<n>.png.
    void checkReplaceable() const;

    // The existing files a write would remove or replace: the pages in the folder and those of
    // temporary folders left by an interrupted run.
    QStringList filesAtStake() const;

    // Writes pages 1..pageCount with the bytes encodePage(index) gives (index from 0) and puts the
    // set in place. Returns the page files.
    QStringList write(int pageCount, const std::function<QByteArray(int)> &encodePage) const;

private:
    // "DIR/NAME.XXXXXXXX.tmp": a new set being written, or an old one on its way out.
    QString temporaryFolder() const;

    QString m_dir;
    QString m_name;
    QString m_folder;
};

} // namespace report
