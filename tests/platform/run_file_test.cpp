#include <gtest/gtest.h>

#include "platform/run_file.h"
#include "support/test_dir.h"

using namespace cordalis::platform;
using cordalis::test::ReadBytes;
using cordalis::test::TempDir;
using cordalis::test::WriteBytes;

// A new file takes the runs at their places and reads them back; an earlier file is gone.
TEST(RunFile, CreateWritesRunsAtTheirPlacesInANewFile)
{
    TempDir dir;
    WriteBytes(dir.file("a.drw"), "an earlier and longer content");
    auto f = RunFile::Create(dir.file("a.drw"));
    ASSERT_TRUE(f.ok()) << f.error().Text();
    ASSERT_TRUE(f->WriteAt(0, "0123456789"));
    ASSERT_TRUE(f->WriteAt(4, "ab"));
    std::string back;
    ASSERT_TRUE(f->ReadAt(3, 4, back));
    EXPECT_EQ(back, "3ab6");
    EXPECT_EQ(f->ReadAt(8, 5, back).error().code, FileErrorCode::ReadFailed);
    ASSERT_TRUE(f->Close());
    EXPECT_EQ(ReadBytes(dir.file("a.drw")), "0123ab6789");
    EXPECT_EQ(RunFile::Create(dir.file("missing/a.drw")).error().code, FileErrorCode::CannotOpen);
}

// Written over in place, a file ends where the new content ends, longer or shorter than before.
TEST(RunFile, OverwriteCutsTheFileAfterTheNewContent)
{
    TempDir dir;
    const std::string path = dir.file("LastFile.txt");
    for (const std::string text : {"/a/rather/long/path.prg\r\n", "/b.drw\r\n", "", "/c/d.krw\r\n"}) {
        auto f = RunFile::Overwrite(path);
        ASSERT_TRUE(f.ok()) << f.error().Text();
        ASSERT_TRUE(f->WriteAt(0, text));
        ASSERT_TRUE(f->Close());
        EXPECT_EQ(ReadBytes(path), text);
    }
}
