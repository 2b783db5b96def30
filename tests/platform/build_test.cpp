/*
 * Checks that a file in a temporary directory keeps its bytes, NUL included.
 */
#include <gtest/gtest.h>
#include "support/test_dir.h"

TEST(TestSupport, TempDirHoldsFiles)
{
    cordalis::test::TempDir dir;
    cordalis::test::WriteBytes(dir.file("a.txt"), std::string("x\0y", 3));
    EXPECT_EQ(cordalis::test::ReadBytes(dir.file("a.txt")), std::string("x\0y", 3));
}
