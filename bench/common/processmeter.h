#pragma once
// What the benchmarks measure of their own process: resident memory from /proc and CPU and wall-clock
// time per phase. The machines running them are often shared, so figures and ratios use CPU time and
// wall-clock time is printed beside it.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>
#include <algorithm>
#include <ctime>

namespace bench {

// A memory figure of this process from /proc/self/status ("VmHWM" peak, "VmRSS" current), in kB; 0
// where /proc is missing.
inline qint64 statusKb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// CPU and wall-clock time since start() or the last lap.
class Stopwatch
{
public:
    struct Lap
    {
        double cpu;
        double wall;
    };

    void start()
    {
        m_wall.start();
        m_cpuNs = cpuNs();
    }
    Lap lapSeconds() { return lap(1e9); }
    Lap lapMs() { return lap(1e6); }

private:
    Lap lap(double nsPerUnit)
    {
        const qint64 cpu = cpuNs();
        const Lap l{(cpu - m_cpuNs) / nsPerUnit, m_wall.nsecsElapsed() / nsPerUnit};
        start();
        return l;
    }
    static qint64 cpuNs()
    {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }
    QElapsedTimer m_wall;
    qint64 m_cpuNs = 0;
};

// Median of each figure over several runs (a figure missing from a run counts as 0).
inline QMap<QString, double> medians(const QList<QMap<QString, double>> &runs)
{
    QMap<QString, double> result;
    if (runs.isEmpty())
        return result;
    for (auto it = runs.first().constBegin(); it != runs.first().constEnd(); ++it) {
        QList<double> values;
        for (const auto &run : runs)
            values.append(run.value(it.key()));
        std::sort(values.begin(), values.end());
        const qsizetype mid = values.size() / 2;
        result.insert(it.key(),
                      values.size() % 2 ? values.at(mid) : (values.at(mid - 1) + values.at(mid)) / 2);
    }
    return result;
}

// Least of each figure over several runs: on a shared machine a run is only ever slowed down by the
// others' work, so the fastest run is the closest to the undisturbed figure.
inline QMap<QString, double> minimums(const QList<QMap<QString, double>> &runs)
{
    QMap<QString, double> result;
    if (runs.isEmpty())
        return result;
    for (auto it = runs.first().constBegin(); it != runs.first().constEnd(); ++it) {
        double least = it.value();
        for (const auto &run : runs)
            least = qMin(least, run.value(it.key()));
        result.insert(it.key(), least);
    }
    return result;
}

} // namespace bench
