#pragma once

#include <QList>
#include <QString>
#include <cmath>
#include <cstdint>
#include <random>

namespace plantdb {

// The generator's source of chance. The standard engine's output is fixed by the C++ standard, but the
// standard distributions are not, so the draws are made here: one seed gives the same plant on every
// compiler and platform.
class DemoRandom
{
public:
    explicit DemoRandom(std::uint64_t seed) : m_engine(seed) {}

    // Uniform in [lo, hi], both ends included.
    int between(int lo, int hi)
    {
        const std::uint64_t span = std::uint64_t(std::int64_t(hi) - lo) + 1;
        return int(std::int64_t(lo) + std::int64_t(next() % span));
    }

    // Uniform in [0, 1).
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

    bool chance(double probability) { return unit() < probability; }

    // Normal draw (Box-Muller), clamped so that a rare tail never leaves [lo, hi].
    double normal(double mean, double deviation, double lo, double hi)
    {
        const double u1 = std::max(unit(), 1e-12);
        const double u2 = unit();
        const double z = std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
        return std::clamp(mean + z * deviation, lo, hi);
    }

    template <typename T> const T &pick(const QList<T> &items)
    {
        return items.at(between(0, int(items.size()) - 1));
    }

    // Index drawn with the given relative weights.
    int weighted(const QList<double> &weights)
    {
        double total = 0;
        for (double w : weights)
            total += w;
        double x = unit() * total;
        for (int i = 0; i < weights.size(); ++i) {
            if (x < weights.at(i))
                return i;
            x -= weights.at(i);
        }
        return int(weights.size()) - 1;
    }

private:
    std::uint64_t next() { return m_engine(); }

    std::mt19937_64 m_engine;
};

} // namespace plantdb
