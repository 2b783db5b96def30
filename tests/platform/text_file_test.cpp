/*
 * Covers reading by line and by delimited field, laying out printed lines in zones of 14 columns,
 * and writing with CR LF line ends. Most reader tests feed text straight in through FromText and
 * use the disk only for missing files, directories and name case. A reader has one position that
 * line and field reads both advance, so the order of calls in a test is part of what it checks.
 * Writer tests compare raw bytes, so blanks and line ends count.
 */
#include <gtest/gtest.h>

#include "platform/text_file.h"
#include "support/test_dir.h"

using namespace cordalis::platform;
using cordalis::test::ReadBytes;
using cordalis::test::TempDir;
using cordalis::test::WriteBytes;

namespace {

// Reads until AtEnd, which has to turn true straight after the last line. If it lagged, one more
// ReadLine would yield an error in place of a line.
std::vector<std::string> AllLines(TextReader r)
{
    std::vector<std::string> lines;
    while (!r.AtEnd()) lines.push_back(r.ReadLine().value());
    return lines;
}

} // namespace

TEST(TextReader, AcceptsEveryLineEnd)
{
    using Lines = std::vector<std::string>;
    struct Case { std::string text; Lines lines; };
    // In the fourth row CR LF ends "a", a lone LF ends an empty line, CR ends "b", the next CR
    // ends another empty line, and "c" runs to the end of the text. A single line end makes one
    // empty line, while empty text makes none.
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\nb\r\rc", {"a", "", "b", "", "c"}},
        {"last without end", {"last without end"}},
        {"\r\n", {""}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(AllLines(TextReader::FromText(c.text)), c.lines) << c.text;
}

TEST(TextReader, EndIsSeenRightAfterTheLastLine)
{
    // Lists stop at a line that the end of the file follows, so AtEnd must be true as soon
    // as the last line has been read, line end included.
    auto r = TextReader::FromText("one\r\ntwo\r\n");
    EXPECT_EQ(r.ReadLine().value(), "one");
    EXPECT_FALSE(r.AtEnd());
    EXPECT_EQ(r.ReadLine().value(), "two");
    EXPECT_TRUE(r.AtEnd());
    // Reading on gives an error with its own code, so a caller can tell the end of the file from
    // an empty line.
    auto past = r.ReadLine();
    ASSERT_FALSE(past.ok());
    EXPECT_EQ(past.error().code, FileErrorCode::EndOfFile);
}

TEST(TextReader, KeepsLatin1Bytes)
{
    // These two bytes are not valid UTF-8, so any conversion on the way would change or lose them.
    auto r = TextReader::FromText("Stahl \xFC\xDF\r\n");
    EXPECT_EQ(r.ReadLine().value(), "Stahl \xFC\xDF");
}

TEST(TextReader, MissingFileIsAClearError)
{
    TempDir dir;
    auto r = TextReader::Open(dir.file("Machine.dat"));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, FileErrorCode::NotFound);
    EXPECT_EQ(r.error().Text(), "File not found: " + dir.file("Machine.dat"));

    // The directory exists, so the code is CannotOpen and not NotFound.
    auto onDirectory = TextReader::Open(dir.path());
    ASSERT_FALSE(onDirectory.ok());
    EXPECT_EQ(onDirectory.error().code, FileErrorCode::CannotOpen);
}

TEST(TextReader, OpensAFileUnderAnotherCase)
{
    TempDir dir;
    WriteBytes(dir.file("MACHINE.DAT"), "x\r\n");
    auto r = TextReader::Open(dir.file("Machine.dat"));
    ASSERT_TRUE(r.ok()) << r.error().Text();
    EXPECT_EQ(r->ReadLine().value(), "x");
}

TEST(TextReader, DelimitedFields)
{
    // A station table row: number, quoted name, kind, values; fields across lines.
    auto r = TextReader::FromText("  1, \"Punch, round\" ,2,  10.5 , -3\r\n4\r\n\"x\"junk,,7abc\n");
    EXPECT_EQ(r.ReadNumberField().value(), 1);
    // The comma inside the quotes belongs to the name, and the blanks outside them are dropped.
    EXPECT_EQ(r.ReadField().value(), "Punch, round");
    EXPECT_EQ(r.ReadNumberField().value(), 2);
    EXPECT_EQ(r.ReadNumberField().value(), 10.5);
    EXPECT_EQ(r.ReadNumberField().value(), -3);
    // The line end closed the field with -3, so this value comes from the next line without any
    // comma between them.
    EXPECT_EQ(r.ReadNumberField().value(), 4);
    EXPECT_EQ(r.ReadField().value(), "x");   // text after the closing quote is dropped
    EXPECT_EQ(r.ReadField().value(), "");    // two commas in a row
    // A number field takes the leading number and drops the rest, so "7abc" gives 7.
    EXPECT_EQ(r.ReadNumberField().value(), 7);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(r.ReadField().error().code, FileErrorCode::EndOfFile);
}

TEST(TextReader, LinesAndFieldsMix)
{
    // A laser file: a title line, then values separated by commas or line ends.
    auto r = TextReader::FromText("Title, with comma\r\n1,2\r\n3\r\n");
    // The line read takes the title's comma and its line end too, so the next field starts at the
    // 1.
    EXPECT_EQ(r.ReadLine().value(), "Title, with comma");
    EXPECT_EQ(r.ReadNumberField().value(), 1);
    EXPECT_EQ(r.ReadNumberField().value(), 2);
    EXPECT_EQ(r.ReadNumberField().value(), 3);
    EXPECT_TRUE(r.AtEnd());
}

TEST(TextReader, FieldWithoutNumberIsAClearError)
{
    // The second argument is the name that messages show for text given directly.
    auto r = TextReader::FromText("5\r\nMild steel\r\n", "Laser.dat");
    EXPECT_EQ(r.ReadNumberField().value(), 5);
    auto bad = r.ReadNumberField();
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error().code, FileErrorCode::NotANumber);
    EXPECT_EQ(bad.error().Text(), "Not a number at line 2 (\"Mild steel\"): Laser.dat");
}

TEST(PrintLine, PrintZonesAndNumbers)
{
    // Nine characters need five blanks to reach the next zone start at column 14.
    EXPECT_EQ(PrintLine().Text("Query   :").NextZone().Text("VR(19)").str(), "Query   :     VR(19)");
    EXPECT_EQ(PrintLine().NextZone().Text("x").str(), std::string(14, ' ') + "x");
    // A line already at a zone start moves on to the next zone.
    EXPECT_EQ(PrintLine().Text(std::string(14, 'a')).NextZone().str().size(), 28u);
    // Fifteen characters are already in the second zone, so 13 blanks lead to column 28.
    EXPECT_EQ(PrintLine().Text(std::string(15, 'a')).NextZone().str().size(), 28u);
    // The column counts from the last line end inside the line.
    EXPECT_EQ(PrintLine().Text("reply\r\n>>").NextZone().str(), "reply\r\n>>" + std::string(12, ' '));
    // A positive number has a blank in the place of the sign, and every number here has one blank
    // after it.
    EXPECT_EQ(PrintLine().Integer(5).str(), " 5 ");
    EXPECT_EQ(PrintLine().Text("Block No.    : ").Integer(-999).str(), "Block No.    : -999 ");
    EXPECT_EQ(PrintLine().Single(0.5f).Number(-2.5).str(), " .5 -2.5 ");
    EXPECT_EQ(PrintLine().Text("Label").Text(",").Integer(16777215).str(), "Label, 16777215 ");
}

TEST(TextWriter, WritesCrLfAndAppends)
{
    TempDir dir;
    const std::string path = dir.file("Polling.txt");
    ASSERT_TRUE(WriteTextLines(path, {"a", "", "b"}));
    EXPECT_EQ(ReadBytes(path), "a\r\n\r\nb\r\n");
    ASSERT_TRUE(AppendTextLines(path, {"c"}));
    EXPECT_EQ(ReadBytes(path), "a\r\n\r\nb\r\nc\r\n");
    // Writing again replaces the whole content, the appended line included.
    ASSERT_TRUE(WriteTextLines(path, {"new"}));
    EXPECT_EQ(ReadBytes(path), "new\r\n");

    ASSERT_TRUE(AppendTextLines(dir.file("Errors.txt"), {"*** ERROR ***"}));   // created when missing
    EXPECT_EQ(ReadBytes(dir.file("Errors.txt")), "*** ERROR ***\r\n");

    auto lines = ReadTextLines(path);
    ASSERT_TRUE(lines.ok());
    EXPECT_EQ(lines.value(), std::vector<std::string>{"new"});
}

TEST(TextWriter, RewritesAnExistingFileUnderAnotherCase)
{
    TempDir dir;
    WriteBytes(dir.file("CONTROL.CFG"), "old\r\n");
    // The write must go to the file already there. If it made a second file, CONTROL.CFG would
    // still hold "old".
    ASSERT_TRUE(WriteTextLines(dir.file("Control.cfg"), {"new"}));
    EXPECT_EQ(ReadBytes(dir.file("CONTROL.CFG")), "new\r\n");
}

TEST(TextWriter, MissingDirectoryIsAClearError)
{
    TempDir dir;
    // Create makes a missing file but not a missing directory.
    auto w = TextWriter::Open(dir.file("nowhere/LastFile.txt"), WriteMode::Create);
    ASSERT_FALSE(w.ok());
    EXPECT_EQ(w.error().code, FileErrorCode::CannotOpen);
    EXPECT_FALSE(WriteTextLines(dir.file("nowhere/x.txt"), {"a"}).ok());
}

TEST(TextWriter, WriteAndLineWithPrintLine)
{
    TempDir dir;
    auto w = TextWriter::Open(dir.file("Actvprg1.btc"), WriteMode::Create);
    ASSERT_TRUE(w.ok());
    // Write adds no line end, so "x" and the printed " 12 " share the first line.
    ASSERT_TRUE(w->Write("x"));
    ASSERT_TRUE(w->WriteLine(PrintLine().Integer(12)));
    ASSERT_TRUE(w->WriteLine("******"));
    ASSERT_TRUE(w->Close());
    ASSERT_TRUE(w->Close());   // a second close is harmless
    EXPECT_EQ(ReadBytes(dir.file("Actvprg1.btc")), "x 12 \r\n******\r\n");
}
