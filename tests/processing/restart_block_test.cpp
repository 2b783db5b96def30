// The block a restart goes on from, read from a slot's kerf-compensated block file: the first
// block of the chosen line or a later one, in the order the controller runs them; the end row;
// and a file that cannot be read.
#include "processing/restart_block.h"

#include "processing/block_builder.h"

namespace cordalis::test {
namespace {

class RestartBlockFileTest : public BlockFileTest {};

TEST_F(RestartBlockFileTest, FirstBlockOfTheLineOrALaterOne)
{
    // Blocks 1 to 7 on lines 6, 8, 13, 13 (a corner arc after line 13's cut), 14, 9 (a jump
    // back to line 9) and 16.
    std::vector<BlockRecord> blocks;
    for (int16_t line : {6, 8, 13, 13, 14, 9, 16}) {
        BlockRecord b = LineBlock(0, 0, 10, 0);
        b.MainLine = line;
        blocks.push_back(b);
    }
    WriteBlockFile(Base() + "krw", blocks);
    struct Case {
        int16_t line;
        int16_t block;
    };
    const Case cases[] = {
        {0, 1},  {1, 1},   {6, 1},  {7, 2},  // header and comment lines go on from the next line with a block
        {13, 3}, {14, 5},                    // the corner arc is line 13's
        {9, 3},                              // the first in running order, not the jump back
        {15, 7}, {16, 7}, {17, 0},           // after the last block: none
    };
    for (const Case& c : cases) {
        const platform::Result<int16_t> block = processing::FirstBlockFromLine(Base(), c.line);
        ASSERT_TRUE(block.ok()) << block.error().Text();
        EXPECT_EQ(*block, c.block) << "line " << c.line;
    }
    const platform::Result<int16_t> end = processing::EndRowBlock(" " + Base());
    ASSERT_TRUE(end.ok());
    EXPECT_EQ(*end, 8) << "the block after the last";
    EXPECT_EQ(ReadBytes(root_.path() + "Service/LastFile.txt"), Base() + "krw\r\n") << "the breadcrumb";
}

TEST_F(RestartBlockFileTest, AMissingFileIsAnError)
{
    EXPECT_FALSE(processing::FirstBlockFromLine(Base(2), 5).ok());
    EXPECT_FALSE(processing::EndRowBlock(Base(2)).ok());
    WriteBlockFile(Base(2) + "krw", {});
    const platform::Result<int16_t> none = processing::FirstBlockFromLine(Base(2), 1);
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(*none, 0) << "a program without blocks";
}

} // namespace
} // namespace cordalis::test
