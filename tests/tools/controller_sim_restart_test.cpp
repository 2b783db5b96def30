// The simulated controller's restart from a given block: the blocks before it are passed over,
// the end row counts as the block after the last, and a block beyond it is noted.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controller.h"

using cordalis::sim::Controller;

namespace {

struct Case {
    const char* command;
    std::vector<std::string> notes;   // in order, among the notes made
    bool pastTheEnd;
};

TEST(ControllerSimRestart, TheEndRowIsTheBlockAfterTheLastAndABlockBeyondItIsNoted)
{
    // Three moves, then the end row: blocks 1 to 3, the end row block 4.
    const std::vector<std::string> rows = {"TABLE(500,0,1,1,0,0,1000,0)", "TABLE(507,0,2,2,0,0,1000,0)",
                                           "TABLE(514,0,3,3,0,0,1000,0)", "TABLE(521,-999)"};
    const Case cases[] = {
        {"B1.00003R", {"restart: blocks before 3 passed over", "pass block 2: " + rows[1], "run block 3: " + rows[2],
                       "cycle complete: end row"}, false},
        {"B1.00004R", {"restart: blocks before 4 passed over", "pass block 3: " + rows[2], "cycle complete: end row"},
         false},
        {"B1.00009R", {"restart: blocks before 9 passed over", "pass block 3: " + rows[2],
                       "restart block 9 past the end: the table ends at block 4", "cycle complete: end row"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Controller controller({20, 50, true});
        std::vector<std::string> notes;
        controller.SetNotify([&](const std::string& note) { notes.push_back(note); });
        int64_t now = 0;
        for (const std::string& row : rows) ASSERT_TRUE(controller.Run(row, now).ok);
        ASSERT_TRUE(controller.Run("VR(91)=3", now).ok);
        controller.PressCycleStart(now);
        ASSERT_TRUE(controller.Run("VR(91)=1", now += 10).ok);
        ASSERT_TRUE(controller.Run(c.command, now).ok);
        controller.Advance(now += 500);
        EXPECT_FALSE(controller.CycleRunning());
        auto at = notes.begin();
        for (const std::string& expected : c.notes) {
            at = std::find(at, notes.end(), expected);
            EXPECT_NE(at, notes.end()) << expected;
        }
        const bool noted = std::any_of(notes.begin(), notes.end(), [](const std::string& n) {
            return n.find("past the end") != std::string::npos;
        });
        EXPECT_EQ(noted, c.pastTheEnd);
        const bool ran = std::any_of(notes.begin(), notes.end(),
                                     [](const std::string& n) { return n.rfind("run block", 0) == 0; });
        EXPECT_EQ(ran, c.command == std::string("B1.00003R")) << "only a block of the table runs";
    }
}

} // namespace
