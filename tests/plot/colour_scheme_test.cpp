/*
 * Tests loading Colour.cfg into the shared colour scheme and painting a form from that scheme. The
 * file has one line of label and number for each of 43 colours, and the position of a line decides
 * which colour it sets. A missing file is written with the defaults, a damaged line falls back to
 * its own default, and the returned message is empty when there was nothing to report. The scheme
 * and the paths are global state, so the fixture resets them around each test.
 */
#include "plot/colour_scheme.h"

#include <QLabel>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/qt/controls.h"
#include "platform/qt/form.h"
#include "screens/gui_test_support.h"
#include "support/test_dir.h"
#include "system/paths.h"

namespace cordalis::plot {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

class ColourSchemeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Loading an existing file leaves a record in LastFile.txt under ServicePath, so that path
        // is pointed into the temporary directory, which must have the folder first.
        std::filesystem::create_directories(dir.file("Service"));
        sys::Paths().ServicePath = dir.file("Service/");
        ResetColourScheme();
    }
    void TearDown() override
    {
        // Without these resets a later test in the same process would start with this test's path
        // and colours.
        sys::ResetPaths();
        ResetColourScheme();
    }
    // A file of the default lines with some lines replaced (1-based).
    std::string FileWith(std::map<int, std::string> replaced)
    {
        // Builds 43 colour lines and a 44th of stars that holds no colour. A replacement stands
        // for the whole line, label included, and must not bring its own line end, because CR LF
        // is added after it.
        std::string text;
        for (int n = 1; n <= 44; ++n) {
            std::string line = n <= ColourCount
                                   ? std::string(ColourLabel(n)) + ", " + std::to_string(DefaultColour(n)) + " "
                                   : "******";
            if (replaced.count(n)) line = replaced[n];
            text += line + "\r\n";
        }
        return text;
    }
    TempDir dir;
};

TEST_F(ColourSchemeTest, MissingFileIsWrittenByteForByteWithTheDefaults)
{
    const std::string path = dir.file("Colour.cfg");
    EXPECT_EQ(LoadColourSchemeFile(path), "");
    // The golden file holds the table's labels and values, typed in from the table.
    const std::string golden = ReadBytes(CORDALIS_TEST_DIR "/golden/Colour.cfg");
    // The size is asserted first, so a golden file with changed line ends stops the test here and
    // not in a long comparison.
    ASSERT_EQ(golden.size(), 1137u);
    EXPECT_EQ(ReadBytes(path), golden);
    EXPECT_EQ(DefaultColourFileText(), golden);
    for (int n = 1; n <= ColourCount; ++n) EXPECT_EQ(SchemeColour(n), DefaultColour(n)) << n;
    // Writing a missing file is not recorded as a file touched.
    EXPECT_FALSE(std::filesystem::exists(dir.file("Service/LastFile.txt")));
}

TEST_F(ColourSchemeTest, WrittenFileReadsBackAndIsNotRewritten)
{
    const std::string path = dir.file("Colour.cfg");
    ASSERT_EQ(LoadColourSchemeFile(path), "");
    // The first load wrote the defaults. Changing one line tells a file that was read from
    // defaults that were merely kept.
    WriteBytes(path, FileWith({{1, "Plot Background, 255 "}}));
    EXPECT_EQ(LoadColourSchemeFile(path), "");
    EXPECT_EQ(SchemeColour(ColourName::PlotBackground), 255);
    EXPECT_EQ(SchemeColour(ColourName::SheetFill), 0x808080);
    EXPECT_EQ(ReadBytes(path), FileWith({{1, "Plot Background, 255 "}}));
    // Reading an existing file is recorded, while writing a missing one is not.
    EXPECT_EQ(ReadBytes(dir.file("Service/LastFile.txt")), path + "\r\n");
}

TEST_F(ColourSchemeTest, ColoursAreTakenByPositionWhateverTheLabels)
{
    // Other labels, LF line ends, quoted labels, signs, extra lines after the 43rd.
    std::string text;
    for (int n = 1; n <= ColourCount; ++n)
        text += (n == 2 ? "\"Any, label\"" : "Label " + std::to_string(44 - n)) + " ,  " + std::to_string(n * 1000) + "\n";
    // Lines after the last colour are not judged, so even the one without a number leaves the
    // message empty.
    text += "Extra, 77\nnot even a colour\n";
    const std::string path = dir.file("Colour.cfg");
    WriteBytes(path, text);
    EXPECT_EQ(LoadColourSchemeFile(path), "");
    for (int n = 1; n <= ColourCount; ++n) EXPECT_EQ(SchemeColour(n), n * 1000) << n;
}

TEST_F(ColourSchemeTest, TheFileIsFoundIgnoringCase)
{
    WriteBytes(dir.file("COLOUR.CFG"), FileWith({{3, "Sheet Boundry, -1 "}}));
    EXPECT_EQ(LoadColourSchemeFile(dir.file("Colour.cfg")), "");
    EXPECT_EQ(SchemeColour(ColourName::SheetBoundry), -1);
    // A load that missed the upper-case name would have written a default file here. The check
    // needs a file system that tells case apart.
    EXPECT_FALSE(std::filesystem::exists(dir.file("Colour.cfg")));
}

TEST_F(ColourSchemeTest, DamagedLinesGiveTheDefaultAndSayWhich)
{
    // lines holds the replaced lines, damaged the entries that must come out as defaults, and
    // mentions a part of the message that names them.
    struct Case {
        const char* what;
        std::map<int, std::string> lines;
        std::vector<int> damaged;
        const char* mentions;
    };
    // A value has to be a whole number that fills the field, so "12abc" and 1.5 are damaged,
    // unlike in the reader's number fields, and so is 4294967296, which is 2^32. In the last case
    // the lines after 30 are well formed, yet the row of stars ends the list, so entries 30 to 43
    // all fall back and are reported as one range.
    const std::vector<Case> cases = {
        {"not a number", {{4, "Sheet Fill, grey"}}, {4}, "Line 4 (Sheet Fill)"},
        {"no comma", {{5, "Datum Marker 4144959"}}, {5}, "Line 5 (Datum Marker)"},
        {"empty value", {{6, "Block Skip 1,"}}, {6}, "Line 6 (Block Skip 1)"},
        {"number and junk", {{7, "Block Skip 2, 12abc"}}, {7}, "Line 7 (Block Skip 2)"},
        {"fraction", {{8, "Background Profiling G40, 1.5"}}, {8}, "Line 8"},
        {"beyond 32 bits", {{9, "Background Profiling G41, 4294967296"}}, {9}, "Line 9"},
        {"empty line", {{10, ""}}, {10}, "Line 10"},
        {"two damaged", {{1, "x"}, {43, "y, z"}}, {1, 43}, "Line 43 (Status Feed Text)"},
        {"file ends early", {{30, "******"}}, {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43},
         "Lines 30 To 43"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto lines = c.lines;
        // Each remaining line carries its own number as the colour, so the check below can tell
        // which line a value came from.
        for (int n = 1; n <= ColourCount; ++n)
            if (!lines.count(n)) lines[n] = "Label, " + std::to_string(n);
        const std::string path = dir.file("Colour.cfg");
        WriteBytes(path, FileWith(lines));
        const std::string message = LoadColourSchemeFile(path);
        EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
        EXPECT_NE(message.find("Default Colours Used"), std::string::npos) << message;
        for (int n = 1; n <= ColourCount; ++n) {
            const bool bad = std::find(c.damaged.begin(), c.damaged.end(), n) != c.damaged.end();
            // The scheme is not reset between cases, so this also shows that a damaged line brings
            // back the default. Entry 5 was 5 after the first case and must not keep that in the
            // second.
            EXPECT_EQ(SchemeColour(n), bad ? DefaultColour(n) : n) << n;
        }
    }
}

TEST_F(ColourSchemeTest, AFileThatCannotBeReadLeavesTheDefaults)
{
    // A directory in the file's place exists but cannot be read as a file.
    std::filesystem::create_directories(dir.file("Colour.cfg"));
    // A value left over from before shows whether a failed load really puts the defaults back.
    ColourScheme().colours[1] = 1;
    const std::string message = LoadColourSchemeFile(dir.file("Colour.cfg"));
    EXPECT_NE(message.find("Default Colours Used"), std::string::npos) << message;
    for (int n = 1; n <= ColourCount; ++n) EXPECT_EQ(SchemeColour(n), DefaultColour(n));
}

TEST_F(ColourSchemeTest, LoadsFromTheWorkingDirectory)
{
    // LoadColourScheme takes no path, so the test changes the working directory. That belongs to
    // the whole process, so it is put back before the results are checked.
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const std::string message = LoadColourScheme();
    std::filesystem::current_path(before);
    EXPECT_EQ(message, "");
    EXPECT_EQ(ReadBytes(dir.file("Colour.cfg")), DefaultColourFileText());
}

TEST_F(ColourSchemeTest, LabelsNameTheirEntries)
{
    EXPECT_EQ(SchemeColourNumber("Plot Background"), 1);
    EXPECT_EQ(SchemeColourNumber("Sheet Boundry"), 3);
    EXPECT_EQ(SchemeColourNumber("Status Feed Text"), 43);
    // The lookup needs the label as the table spells it, and another spelling gives -1.
    EXPECT_EQ(SchemeColourNumber("Sheet Boundary"), -1);
    EXPECT_EQ(ColourLabel(static_cast<int>(ColourName::SubKeyText)), "Sub Key Text");
    // Numbers outside 1 to 43 give 0.
    EXPECT_EQ(SchemeColour(0), 0);
    EXPECT_EQ(SchemeColour(44), 0);
}

TEST_F(ColourSchemeTest, ScreenColourSetUpPaintsEachKindOfControl)
{
    // Non-default values, so that a colour taken from the wrong entry shows.
    for (int n = 1; n <= ColourCount; ++n) ColourScheme().colours[n] = 0x010101 * n;
    // The controls are children of the form, directly or through a panel or frame, so deleting the
    // form at the end frees them all.
    auto* form = new platform::Form("TestForm");
    auto* title = new platform::Panel3D(form, "TITLE");
    auto* body = new platform::Panel3D(form);
    form->SetTitlePanel(title, true);
    form->SetBodyPanel(body);
    auto* frame = new platform::Frame3D(body, "FRAME");
    auto* button = new platform::CommandButton(body, "E&XIT");
    auto* box = new platform::TextBox(body);
    auto* readout = new platform::Readout(body);
    auto* caption = new QLabel("Caption", frame);
    SetColours(form);

    auto scheme = [](ColourName c) { return SchemeColour(c); };
    EXPECT_EQ(platform::BackColour(form), scheme(ColourName::PanelBackground));
    // Title and body are the same kind of control, yet the title takes the header colours and the
    // body the panel background.
    EXPECT_EQ(platform::BackColour(title), scheme(ColourName::HeaderBackground));
    EXPECT_EQ(platform::ForeColour(title), scheme(ColourName::HeaderText));
    EXPECT_EQ(platform::BackColour(body), scheme(ColourName::PanelBackground));
    // No entry holds -1 here, as all are multiples of 0x010101. So -1 shows that the body's text
    // colour, like the caption's background below, was not taken from the scheme.
    EXPECT_EQ(platform::ForeColour(body), -1);
    EXPECT_EQ(platform::BackColour(frame), scheme(ColourName::PanelBackground));
    EXPECT_EQ(platform::ForeColour(frame), scheme(ColourName::PanelText));
    EXPECT_EQ(platform::BackColour(button), scheme(ColourName::GeneralButtons));
    EXPECT_EQ(platform::ForeColour(button), scheme(ColourName::GeneralButtonText));
    EXPECT_EQ(platform::BackColour(box), scheme(ColourName::TextBackground));
    EXPECT_EQ(platform::ForeColour(box), scheme(ColourName::Text));
    EXPECT_EQ(platform::BackColour(readout), scheme(ColourName::TextBackground));
    EXPECT_EQ(platform::ForeColour(readout), scheme(ColourName::Text));
    EXPECT_EQ(platform::BackColour(caption), -1);
    EXPECT_EQ(platform::ForeColour(caption), scheme(ColourName::PanelText));
    // The widget shows the value with red in the lowest byte.
    EXPECT_EQ(button->palette().color(QPalette::Button), platform::ColourOf(scheme(ColourName::GeneralButtons)));
    EXPECT_EQ(platform::ColourOf(0x0000FF), QColor(255, 0, 0));
    // The bytes are blue C7, green BE and red 98. The test's own scheme values have three equal
    // bytes and could not show a swap of red and blue, so this one is needed.
    EXPECT_EQ(platform::ColourOf(0xC7BE98), QColor(0x98, 0xBE, 0xC7));
    delete form;
}

} // namespace
} // namespace cordalis::plot
