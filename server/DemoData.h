#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// Deterministic pseudo-random numbers for the demo seed: the same data on
// every machine and every reset.
class DemoRandom
{
public:
    explicit DemoRandom(uint64_t seed) : m_state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint64_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    int range(int lo, int hi) { return lo + int(next() % uint64_t(hi - lo + 1)); }
    template<typename T>
    const T &pick(const QList<T> &list) { return list.at(range(0, list.size() - 1)); }

private:
    uint64_t m_state;
};

namespace demo {
// The demo company and its manager's login.
constexpr int CompanyId = 1001;
constexpr int ManagerStaffId = 1;
constexpr int ManagerYonghuId = 500001;
inline QString managerPhone() { return QStringLiteral("13800000000"); }
inline QString demoPassword() { return QStringLiteral("123456"); }
QString chineseName(DemoRandom &rnd);
} // namespace demo
