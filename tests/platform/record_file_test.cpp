/*
 * Checks fixed-length record storage against real files in a temporary directory. Every test opens
 * a file with a record length and a mode, then works with record numbers that start at 1. Where
 * the layout on disk matters, the file is closed first and its raw bytes are compared. Failures
 * are compared by error code, so these checks do not depend on message wording.
 */
#include <gtest/gtest.h>

#include "platform/record_file.h"
#include "support/test_dir.h"

using namespace cordalis::platform;
using cordalis::test::ReadBytes;
using cordalis::test::TempDir;
using cordalis::test::WriteBytes;

TEST(RecordFile, WritesAndReadsRecordsFromOne)
{
    TempDir dir;
    auto f = RecordFile::Open(dir.file("Actvprg1.tbl"), 8, RecordMode::Create);
    ASSERT_TRUE(f.ok()) << f.error().Text();
    EXPECT_EQ(f->Count(), 0);
    ASSERT_TRUE(f->Write(1, "TABLE(1)"));
    ASSERT_TRUE(f->Write(2, "short"));   // padded with blanks
    EXPECT_EQ(f->Count(), 2);
    EXPECT_EQ(f->Read(2).value(), "short   ");
    ASSERT_TRUE(f->Write(1, "REPLACED"));
    EXPECT_EQ(f->Read(1).value(), "REPLACED");
    ASSERT_TRUE(f->Close());
    // Two records of 8 bytes give 16 bytes, with no header or separator, and rewriting record 1
    // left record 2 in place.
    EXPECT_EQ(ReadBytes(dir.file("Actvprg1.tbl")), "REPLACEDshort   ");
}

TEST(RecordFile, BadRecordNumbersAndLengthsAreErrors)
{
    TempDir dir;
    auto f = RecordFile::Open(dir.file("a.rnd"), 4, RecordMode::Create);
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f->Write(1, "abcd"));
    EXPECT_EQ(f->Read(0).error().code, FileErrorCode::BadRecord);
    EXPECT_EQ(f->Read(2).error().code, FileErrorCode::BadRecord);
    EXPECT_EQ(f->Write(0, "x").error().code, FileErrorCode::BadRecord);
    // Five bytes do not fit a 4-byte record. Longer text is refused, not cut, while shorter text
    // is padded.
    EXPECT_EQ(f->Write(2, "abcde").error().code, FileErrorCode::BadRecord);
    EXPECT_EQ(f->Count(), 1);   // nothing was written by the refused calls
}

TEST(RecordFile, WritingPastTheEndFillsTheGapWithZeros)
{
    TempDir dir;
    auto f = RecordFile::Open(dir.file("b.drw"), 3, RecordMode::ReadWrite);
    ASSERT_TRUE(f.ok());
    // Record 3 starts at byte (3 - 1) * 3 = 6, so six zero bytes come first. ReadWrite also
    // creates the missing file, which Read does not.
    ASSERT_TRUE(f->Write(3, "xyz"));
    EXPECT_EQ(f->Count(), 3);
    EXPECT_EQ(f->Read(1).value(), std::string(3, '\0'));
    ASSERT_TRUE(f->Close());
    EXPECT_EQ(ReadBytes(dir.file("b.drw")), std::string(6, '\0') + "xyz");
}

TEST(RecordFile, OpensExistingFilesAndRefusesMissingOnes)
{
    TempDir dir;
    WriteBytes(dir.file("ACTVPRG1.RND"), "aaaabbbbcc");   // a partial last record does not count
    // Ten bytes at length 4 hold two whole records, and "cc" is left over.
    auto f = RecordFile::Open(dir.file("Actvprg1.rnd"), 4, RecordMode::Read);
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(f->Count(), 2);
    EXPECT_EQ(f->Read(2).value(), "bbbb");
    EXPECT_EQ(f->Write(1, "x").error().code, FileErrorCode::InvalidArgument);   // opened for reading

    auto rw = RecordFile::Open(dir.file("actvprg1.rnd"), 4, RecordMode::ReadWrite);
    ASSERT_TRUE(rw.ok());
    ASSERT_TRUE(rw->Write(1, "AAAA"));
    ASSERT_TRUE(rw->Close());
    // Opening for ReadWrite keeps the old content, even the partial record at the end.
    EXPECT_EQ(ReadBytes(dir.file("ACTVPRG1.RND")), "AAAAbbbbcc");

    EXPECT_EQ(RecordFile::Open(dir.file("missing.drw"), 516, RecordMode::Read).error().code,
              FileErrorCode::NotFound);
    EXPECT_EQ(RecordFile::Open(dir.file("x.drw"), 0, RecordMode::Create).error().code,
              FileErrorCode::InvalidArgument);
}
