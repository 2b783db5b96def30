// The road's block file written in runs: the same bytes as the records written whole, whatever
// is put again in place or changed on the way back.
#include "processing/block_file.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "processing/block_builder.h"

namespace cordalis::test {
namespace {

using processing::BlockRecords;
using processing::BlockRunFile;

class BlockRunFileTest : public BlockFileTest {
protected:
    std::string Path() const { return Base() + "drw"; }
    std::string Expected() const { return Base() + "krw"; }

    void ExpectSameBytes(const BlockRecords& records)
    {
        ASSERT_TRUE(processing::WriteBlockRecords(Expected(), records).ok());
        const auto written = platform::ReadFileBytes(Path());
        const auto expected = platform::ReadFileBytes(Expected());
        ASSERT_TRUE(written.ok() && expected.ok());
        EXPECT_EQ(written->size(), expected->size());
        EXPECT_TRUE(*written == *expected);
    }
};

TEST_F(BlockRunFileTest, RunsPutAgainAndChangedGiveTheBytesOfTheRecordsWrittenWhole)
{
    const int count = 2 * BlockRunFile::RunRecords + 5;
    BlockRecords records;
    {
        auto file = BlockRunFile::Create(Path());
        ASSERT_TRUE(file.ok()) << file.error().Text();
        for (int n = 1; n <= count; ++n) {
            records.push_back(Numbered(n));
            ASSERT_TRUE(file->Put(n, records.back()).ok()) << n;
            // The header again while it waits in the first run, and once it is on disk.
            if (n == 3 || n == BlockRunFile::RunRecords + 2) {
                records.front().Ints[1] = static_cast<int16_t>(n);
                ASSERT_TRUE(file->Put(1, records.front()).ok());
            }
        }
        EXPECT_EQ(file->Records(), count);
        ASSERT_TRUE(file->Flush().ok());
        // Back over two runs, stopping part way through the second.
        const int stop = BlockRunFile::RunRecords + 10;
        int seen = 0;
        ASSERT_TRUE(file->RenumberRecords(2, count, [&](int32_t n, BlockRecord& b) {
                            EXPECT_EQ(b, records[static_cast<size_t>(n - 1)]) << n;
                            ++seen;
                            b.RecordNo = static_cast<int16_t>(-n);
                            records[static_cast<size_t>(n - 1)].RecordNo = static_cast<int16_t>(-n);
                            return n < stop;
                        }).ok());
        EXPECT_EQ(seen, stop - 1);
        ASSERT_TRUE(file->Close().ok());
    }
    ExpectSameBytes(records);
}

TEST_F(BlockRunFileTest, RecordsOutOfOrderOrBeyondTheFileAreRefused)
{
    auto file = BlockRunFile::Create(Path());
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE(file->Put(1, Numbered(1)).ok());
    for (int n : {0, 3, -1})
        EXPECT_EQ(file->Put(n, Numbered(n)).error().code, platform::FileErrorCode::BadRecord) << n;
    ASSERT_TRUE(file->Flush().ok());
    EXPECT_EQ(file->RenumberRecords(1, 2, [](int32_t, BlockRecord&) { return true; }).error().code,
              platform::FileErrorCode::BadRecord);
    ASSERT_TRUE(file->Close().ok());
    ExpectSameBytes({Numbered(1)});
}

} // namespace
} // namespace cordalis::test
