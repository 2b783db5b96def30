#pragma once
// One reset per library: each module that keeps state registers its reset with its library's
// list, and a test puts a whole library back to its start with one call instead of naming
// every module. A module registers from its own source file, so that a module added later
// is reset without an edit elsewhere; a module that is not linked in has no state to reset.
#include <utility>
#include <vector>

namespace cordalis::platform {

class ModuleResets {
public:
    using Reset = void (*)();
    // Resets that close what other modules' states refer to (windows, ports) run First.
    enum Order : int { First = -1, Normal = 0, Last = 1 };

    // Registers a module's reset; declare one at namespace scope in the module's source.
    struct Entry {
        Entry(ModuleResets& library, Reset reset, Order order = Normal) { library.Add(reset, order); }
    };

    void Add(Reset reset, Order order) { resets_.emplace_back(order, reset); }
    // Runs every registered reset: by order, then in the order they were registered.
    void Run() const
    {
        for (int order : {First, Normal, Last})
            for (const auto& [o, reset] : resets_)
                if (o == order) reset();
    }

private:
    std::vector<std::pair<int, Reset>> resets_;
};

} // namespace cordalis::platform
