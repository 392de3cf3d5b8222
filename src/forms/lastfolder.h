#pragma once

#include <QString>

// The folder the user last saved a report into (PDF/A, spreadsheet, a print to a file), for as long
// as the library is loaded: the next file dialog, and the print dialog after a print to a file, start
// there instead of the home folder (or the print dialog's own choice).
class LastFolder
{
public:
    // Empty until a file has been saved.
    static QString path();
    // Remembers the folder of `fileName` (an empty name changes nothing).
    static void remember(const QString &fileName);
};
