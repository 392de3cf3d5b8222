#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>
#include <cstdint>

namespace plantdb {

// Writes a believable plant into a new embedded database file: three companies (two of them classify
// carcasses by side, one as whole carcasses), their users, slaughter lines, cooling chambers with their
// rails, destinations with pH limits, typifications, farmers and farms, and for every slaughter day the
// lots, carcasses, anomalies, conformity per destination, chamber openings and pH readings.
// The same options always give the same plant, except the role password's salt.
class DemoGenerator
{
public:
    struct Options
    {
        int days = 5;          // slaughter days, the last one being lastDay
        int headsPerDay = 800; // head slaughtered per day, over all slaughter lines
        std::uint64_t seed = 1;
        QDate lastDay = QDate::currentDate();
        QString rolePassword; // the application role's password; the database keeps only its hash
    };

    // What a database holds, counted from its tables.
    struct Summary
    {
        int companies = 0;
        int lines = 0;    // active slaughter lines
        int chambers = 0; // cooling chambers, active or not
        int days = 0;     // slaughter dates with carcasses
        int lots = 0;
        int carcasses = 0;
        int sides = 0; // carcass sides as the reports count them: A and B, or AB
        int readings = 0;
        int anomalies = 0;
        QDate firstDay;
        QDate lastDay;
    };

    explicit DemoGenerator(Options options);

    // Creates the database at path (which must not exist yet) and fills it, one transaction per
    // slaughter day. Throws db::Error on bad options or any database failure; a failed run removes the
    // file it started.
    void generate(const QString &path);

    // Time the last generate() spent writing the slaughter days (master data and schema excluded).
    qint64 daysNanoseconds() const { return m_daysNanoseconds; }

    // Counts what the database at path holds. Throws db::Error.
    static Summary summarize(const QString &path);

    // Validates options before anything is written; throws db::Error naming the bad one.
    static void checkOptions(const Options &options);

private:
    Options m_options;
    qint64 m_daysNanoseconds = 0;
};

} // namespace plantdb
