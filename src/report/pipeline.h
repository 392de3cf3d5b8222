#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace report {

// The rows a report or sub-report walks. The engine only reads: first(), then value() and next() until
// eof(). A band handler may reopen or reorder the data behind it between two reads.
class Pipeline
{
public:
    virtual ~Pipeline() = default;

    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // Value of `field` (case-insensitive) in the current row; a null QVariant at eof or for an unknown field.
    virtual QVariant value(const QString &field) const = 0;

    // Optional: a position to come back to. With it a group footer reads the group's last row and a
    // reprinted group header its first row; without it both read the row the engine stands on.
    virtual std::optional<qsizetype> bookmark() const { return std::nullopt; }
    virtual void gotoBookmark(qsizetype) {}
};

} // namespace report
