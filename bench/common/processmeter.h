#pragma once
// What the benchmarks measure of their own process: resident memory from /proc and CPU and wall-clock
// time per phase. The machines running them are often shared, so figures and ratios use CPU time and
// wall-clock time is printed beside it.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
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

// Runs this benchmark again as a child process with `arguments` and reads the "key=value" figures it
// prints; none when the child fails (its errors went to this process's error output).
inline QMap<QString, double> runChild(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    QMap<QString, double> figures;
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return figures;
    for (const QString &pair : QString::fromUtf8(child.readAllStandardOutput()).simplified().split(' ')) {
        const qsizetype eq = pair.indexOf('=');
        if (eq > 0)
            figures.insert(pair.left(eq), pair.mid(eq + 1).toDouble());
    }
    return figures;
}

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
