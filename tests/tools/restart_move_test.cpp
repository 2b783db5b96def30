// restart-move from the shell: a file of the restart block and the split block in, the lines
// of the restart move out, with the machine's Y axis direction from the installation root.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <sys/wait.h>

#include "processing/block_builder.h"
#include "processing/restart_move.h"
#include "support/test_dir.h"

namespace cordalis::test {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int status = -1;
    std::string out;
};

ToolRun RestartMove(const std::string& arguments)
{
    ToolRun run;
    const std::string command = std::string(CORDALIS_RESTART_MOVE) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 512> buffer{};
    size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
    const int raw = pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

class RestartMoveTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::copy(fs::path(CORDALIS_SOURCE_DIR) / "examples/root/Data", root_.path() + "Data",
                 fs::copy_options::recursive);
    }

    // Machine.dat's line 3 ("Y Axis Points Up") set to `up`.
    void SetYAxisUp(int up)
    {
        const std::string path = root_.path() + "Data/Machine.dat";
        std::string text = ReadBytes(path);
        text = std::regex_replace(text, std::regex(R"((Y Axis Points Up[^:]*: *)\d)"), "$01" + std::to_string(up));
        WriteBytes(path, text);
    }

    std::string Records(const std::vector<BlockRecord>& blocks)
    {
        std::string bytes;
        for (const BlockRecord& b : blocks) {
            const processing::BlockRecordBytes raw = processing::EncodeBlock(b);
            bytes.append(reinterpret_cast<const char*>(raw.data()), raw.size());
        }
        const std::string path = root_.file("split.drw");
        WriteBytes(path, bytes);
        return path;
    }

    std::string Args(const std::string& records, const std::string& calls = {}) const
    {
        return root_.path() + " " + records + (calls.empty() ? "" : " " + calls);
    }

    TempDir root_;
};

TEST_F(RestartMoveTool, LineSplitFinishesTheBlockAndEachCallTurnsItRound)
{
    // A line from (0, 0) to (100, 0), split 40 along it: the split block runs from the end back
    // to the split point.
    const std::string records = Records({LineBlock(0, 0, 100, 0), LineBlock(100, 0, 40, 0)});
    ToolRun run = RestartMove(Args(records));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "G01 X100.00 Y0.00\n");
    run = RestartMove(Args(records, "3"));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out, "G01 X100.00 Y0.00\nG01 X40.00 Y0.00\nG01 X100.00 Y0.00\n");
}

TEST_F(RestartMoveTool, ArcDirectionFollowsTheMachinesYAxis)
{
    // The half circle about (50, 0) from (0, 0) over (50, 50) to (100, 0), split at its top,
    // its points placed for the machine's Y axis as the visual restart places them.
    for (const auto& [up, line] : {std::pair{1, "G02 X100.00 Y0.00 I0.00 J-50.00\n"},
                                   std::pair{0, "G03 X100.00 Y0.00 I0.00 J-50.00\n"}}) {
        sys::MachineState().Settings.YAxisUp = static_cast<int16_t>(up);
        BlockRecord split = ArcBlock(50, 0, 50, 180, -180);
        processing::ReverseArcBlock(split);
        split.Values[11] = 90;
        processing::ComputeBlockGeometry(split);
        const std::string records = Records({ArcBlock(50, 0, 50, 180, -180), split});
        SetYAxisUp(up);
        const ToolRun run = RestartMove(Args(records));
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(run.out, line) << "Y axis up " << up;
    }
    sys::ResetMachineState();
}

TEST_F(RestartMoveTool, NothingForOtherBlocksAndClearErrors)
{
    const std::string moves = Records({MoveBlock(0, 0, 10, 10), MoveBlock(10, 10, 0, 0)});
    ToolRun run = RestartMove(Args(moves));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "") << "a block restart writes no move";

    const std::string one = Records({LineBlock(0, 0, 100, 0)});
    run = RestartMove(Args(one));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("holds 1 whole block records; two are needed"), std::string::npos) << run.out;

    run = RestartMove(Args(root_.file("missing.drw")));
    EXPECT_EQ(run.status, 1) << run.out;
    for (const char* calls : {"0", "x", "-2", "40000"}) {
        run = RestartMove(Args(moves, calls));
        EXPECT_EQ(run.status, 2) << calls;
        EXPECT_NE(run.out.find("usage: restart-move ROOT RECORDS [CALLS]"), std::string::npos);
    }
    fs::remove_all(root_.path() + "Data");
    run = RestartMove(Args(moves));
    EXPECT_EQ(run.status, 1) << "no machine settings: " << run.out;
}

} // namespace
} // namespace cordalis::test
