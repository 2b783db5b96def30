// A library's resets run those that close windows and ports first and the rest in the order
// the modules registered them.
#include <gtest/gtest.h>

#include <string>

#include "platform/module_resets.h"

namespace cordalis::platform {
namespace {

std::string g_ran;

TEST(ModuleResets, FirstThenNormalInRegistrationOrderThenLast)
{
    ModuleResets library;
    const ModuleResets::Entry ports{library, [] { g_ran += "ports "; }, ModuleResets::Last};
    const ModuleResets::Entry paths{library, [] { g_ran += "paths "; }};
    const ModuleResets::Entry forms{library, [] { g_ran += "forms "; }, ModuleResets::First};
    const ModuleResets::Entry slots{library, [] { g_ran += "slots "; }};
    g_ran.clear();
    library.Run();
    EXPECT_EQ(g_ran, "forms paths slots ports ");
    library.Run();
    EXPECT_EQ(g_ran, "forms paths slots ports forms paths slots ports ");
}

} // namespace
} // namespace cordalis::platform
