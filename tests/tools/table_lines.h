#pragma once
// TABLE lines for the simulated controller, as the front end's table builder writes them.
#include <cstdio>
#include <string>
#include <vector>

namespace cordalis::test {

// A value as the simulator prints numbers in its notes.
inline std::string Num(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Each row at the next index of the slot's ring, which goes back to its start before a row
// that would begin past its limit.
inline std::vector<std::string> TableLines(int slot, const std::vector<std::vector<double>>& rows)
{
    const int base = slot == 2 ? 750 : 500, limit = slot == 2 ? 950 : 700;
    int index = base;
    std::vector<std::string> lines;
    for (const auto& row : rows) {
        if (index > limit)
            index = base;
        std::string line = "TABLE(" + std::to_string(index);
        for (double v : row)
            line += "," + Num(v);
        lines.push_back(line + ")");
        index += static_cast<int>(row.size());
    }
    return lines;
}

inline std::vector<double> Move(double x, double y) { return {0, x, y, 0, 0, 1000, 0}; }
inline std::vector<double> End() { return {-999}; }

} // namespace cordalis::test
