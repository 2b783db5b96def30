// The windowed block file of the passes: the same bytes as BlockFile, whatever the order of
// reads and writes.
#include "processing/block_window.h"

#include <gtest/gtest.h>

#include "processing/block_builder.h"

namespace cordalis::test {
namespace {

using processing::BlockWindow;

class BlockWindowTest : public BlockFileTest {
protected:
    std::string Path() const { return Base() + "krw"; }
};

TEST_F(BlockWindowTest, AppendsAndRewritesAcrossWindows)
{
    const int count = 3 * BlockWindow::WindowRecords + 7;
    {
        auto w = BlockWindow::Open(Path(), true);
        ASSERT_TRUE(w.ok()) << w.error().Text();
        for (int n = 1; n <= count; ++n)
            ASSERT_TRUE(w->Write(n, Numbered(n)).ok()) << n;
        // Back into an earlier window, and on again past the end.
        ASSERT_TRUE(w->Write(5, Numbered(5000)).ok());
        ASSERT_TRUE(w->Write(count + 1, Numbered(count + 1)).ok());
        ASSERT_TRUE(w->Write(count, Numbered(9000)).ok());
        EXPECT_EQ(w->RecordsInFile(), count + 1);
        ASSERT_TRUE(w->Close().ok());
    }
    const auto records = ReadBlockFile(Path());
    ASSERT_EQ(records.size(), static_cast<size_t>(count + 1));
    for (int n = 1; n <= count + 1; ++n) {
        const int expected = n == 5 ? 5000 : n == count ? 9000 : n;
        EXPECT_EQ(DumpRecord(records[static_cast<size_t>(n - 1)]), DumpRecord(Numbered(expected))) << n;
    }

    // Reads in any order see what was written; writes back in place keep the length.
    auto w = BlockWindow::Open(Path(), false);
    ASSERT_TRUE(w.ok());
    for (int n = count + 1; n >= 1; n -= 37) {
        auto b = w->Read(n);
        ASSERT_TRUE(b.ok()) << n;
        b->Joined = true;
        ASSERT_TRUE(w->Write(n, *b).ok());
    }
    ASSERT_TRUE(w->Close().ok());
    const auto again = ReadBlockFile(Path());
    ASSERT_EQ(again.size(), static_cast<size_t>(count + 1));
    for (int n = 1; n <= count + 1; ++n)
        EXPECT_EQ(again[static_cast<size_t>(n - 1)].Joined, (count + 1 - n) % 37 == 0) << n;
}

TEST_F(BlockWindowTest, RefusesRecordsOutsideTheFile)
{
    auto w = BlockWindow::Open(Path(), true);
    ASSERT_TRUE(w.ok());
    EXPECT_FALSE(w->Read(1).ok());
    EXPECT_FALSE(w->Write(2, Numbered(2)).ok());  // a gap
    EXPECT_FALSE(w->Write(0, Numbered(0)).ok());
    ASSERT_TRUE(w->Write(1, Numbered(1)).ok());
    EXPECT_FALSE(w->Read(2).ok());
    EXPECT_TRUE(w->Close().ok());
    EXPECT_FALSE(BlockWindow::Open(Base() + "drw", false).ok());
}

} // namespace
} // namespace cordalis::test
