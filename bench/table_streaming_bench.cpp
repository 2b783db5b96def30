// The look-ahead of the table streaming, which every poll tick works out: the row up to which
// the controller should hold rows, from the executing block's last row and the places of the
// rows in the slot's ring. A table of the largest size (32,767 rows), blocks of one and two
// rows in turn, and a look-ahead far beyond what the ring holds, so that every candidate row
// is checked against every row still waiting in the ring.
#include <benchmark/benchmark.h>

#include "checked_work.h"

#include <string>

#include "system/qt/table_streaming.h"

namespace {

using cordalis::sys::SlotTableMap;

SlotTableMap LargeMap()
{
    SlotTableMap map;
    map.Loaded = true;
    int index = 500;
    const auto row = [&](int values) {
        if (index > 700) index = 500;
        map.Rows.push_back({static_cast<int16_t>(index), static_cast<int16_t>(values)});
        index += values;
    };
    for (int b = 0; map.Rows.size() < 32765; ++b) {
        row(7);
        if (b % 2) row(6);
        map.BlockLastRow.push_back(static_cast<int16_t>(map.Rows.size()));
    }
    row(1);
    return map;
}

void BM_TableRowsDue(benchmark::State& state)
{
    const SlotTableMap map = LargeMap();
    const auto rowCount = static_cast<int16_t>(map.Rows.size());
    const auto blocks = static_cast<int16_t>(map.BlockLastRow.size());
    const auto lookAhead = static_cast<int16_t>(state.range(0));
    int16_t block = 1;
    for (auto _ : state) {
        const int16_t last = map.BlockLastRow[static_cast<size_t>(block - 1)];
        const int16_t due = cordalis::sys::TableRowsDue(map, block, last, lookAhead, rowCount);
        // Beyond the block's last row (the ring holds a few rows of 6 and 7 values more), no
        // further than the look-ahead and the table.
        if (!cordalis::bench::Succeeded(state, due > last && due <= last + lookAhead && due <= rowCount,
                                        "block " + std::to_string(block) + " has rows due up to " +
                                            std::to_string(due) + " after its last row " + std::to_string(last)))
            break;
        block = static_cast<int16_t>(block % (blocks - 1) + 1);
    }
}

BENCHMARK(BM_TableRowsDue)->Arg(15)->Arg(100)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
