// Loading a program into the active slot without a window, on the sample installation and the
// simulated controller: the checks and their order, the working files, what the controller
// receives and in which order, the refusals that empty the slot, and a load with the link off.
#include "files/base/program_loading.h"

#include "program_fixture.h"

namespace cordalis::files {
namespace {

using test::ProgramRoadTest;

class ProgramLoadingTest : public ProgramRoadTest {
protected:
    // The commands that follow the table rows of a load into slot n.
    std::vector<std::string> SlotCommands(int16_t n, const std::string& loadPointY) const
    {
        const sys::StationRecord& station = sys::MachineState().ActiveStation;
        return {"VR(91)=" + std::to_string(n),
                "VR(87)=" + loadPointY,
                "M848=" + sys::FormatNumber(station.A, -1),
                "M849=" + sys::FormatNumber(station.B, -1),
                "M850=" + sys::FormatNumber(station.C, -1),
                "VR(82)=0",
                "VR(83)=0",
                "VR(84)=0",
                "VR(85)=0"};
    }
};

TEST_F(ProgramLoadingTest, TheProgramBecomesTheSlotsAndTheControllerGetsItsRowsThenItsValues)
{
    StartController();
    MakeInstallation(sim->LinkPath());
    OpenLink();
    plot::ViewZoomed(1) = true;

    const SelectOutcome outcome = SelectProgram("  Shapes ", " Rectangle  ");
    ASSERT_TRUE(outcome.Loaded) << outcome.Message;
    EXPECT_TRUE(road.warnings.empty());
    ExpectRoadGolden("road_rectangle", 1);
    for (const char* ext : {"cfg", "sts", "btc", "lsr"}) EXPECT_TRUE(platform::FileExists(Base(1) + ext)) << ext;
    EXPECT_EQ(test::ReadBytes(Base(1) + "cfg"), "Rectangle\r\nShapes\r\n" + programs + "Shapes/Rectangle\r\n " +
                                                    std::to_string(sys::Slot(1).LineCount) + " \r\n 20 \r\n 1450 \r\n******\r\n");
    EXPECT_EQ(test::ReadBytes(Base(1) + "btc"), " 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n******\r\n");

    const sys::ProgramSlot& slot = sys::Slot(1);
    EXPECT_TRUE(slot.Loaded);
    EXPECT_EQ(slot.Name, "Rectangle");
    EXPECT_EQ(slot.Directory, "Shapes");
    EXPECT_EQ(slot.TableRowCount, 20);
    EXPECT_EQ(road.buttonCaptions[1], "Rectangle   F10");
    EXPECT_FALSE(plot::ViewZoomed(1));
    EXPECT_EQ(std::count(road.plot.begin(), road.plot.end(), "redraw 1"), 2) << "cleared, then drawn";
    EXPECT_EQ(road.plot.back(), "redraw 1");
    EXPECT_EQ(sys::Poll().ShownBlock, -1);
    EXPECT_EQ(sys::Poll().ShownSlot, 1);
    EXPECT_EQ(sys::TableStreaming().LastTableRow, 20);

    // The first rows (here all twenty), then the slot's values, in this order.
    std::vector<std::string> expected = TableRows(1);
    const std::vector<std::string> values = SlotCommands(1, "1450.00");
    expected.insert(expected.end(), values.begin(), values.end());
    EXPECT_EQ(SentSinceMark(), expected);
    EXPECT_FALSE(ProgramLoading().Loading);
}

TEST_F(ProgramLoadingTest, ChecksRefuseInTheirOrderAndChangeNothing)
{
    StartController();
    MakeInstallation(sim->LinkPath());
    OpenLink();
    ASSERT_TRUE(SelectProgram("Shapes", "Rectangle").Loaded);
    const std::string tableBefore = test::ReadBytes(Base(1) + "tbl");
    MarkSent();
    road.warnings.clear();

    struct Case {
        std::string directory, program;
        bool running;
        std::string message;
    };
    const std::string longName(33, 'A');
    const Case cases[] = {
        {"", "", true, InvalidDirectoryNameText},   // the directory is checked first
        {"   ", "Rectangle", false, InvalidDirectoryNameText},
        {longName, "Rectangle", false, InvalidDirectoryNameText},
        {"Shapes/../Production", "Nest", false, InvalidDirectoryNameText},
        {"..", "Rectangle", false, InvalidDirectoryNameText},
        {"Sha\\pes", "Rectangle", false, InvalidDirectoryNameText},
        {"Shapes", "", true, InvalidProgramNameText},
        {"Shapes", longName, false, InvalidProgramNameText},
        {"Shapes", "../Production/Nest", false, InvalidProgramNameText},
        {"Shapes", std::string("Rect\x01") + "angle", false, InvalidProgramNameText},
        {"Shapes", std::string("Rect\0angle", 10), false, InvalidProgramNameText},
        {"Nowhere", "Rectangle", true, DirectoryMissingText},
        {"Shapes", "Nowhere", true, ProgramMissingText},
        {"Shapes", "Circles", true, MachineRunningText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.directory + "' '" + c.program + "'");
        sys::Poll().MachineRunning = c.running;
        const SelectOutcome outcome = SelectProgram(c.directory, c.program);
        EXPECT_FALSE(outcome.Loaded);
        EXPECT_FALSE(outcome.SlotChanged);
        ASSERT_EQ(road.warnings.size(), 1u);
        EXPECT_EQ(road.warnings[0].text, c.message);
        EXPECT_EQ(road.warnings[0].buttons, sys::ButtonsOk);
        EXPECT_EQ(road.warnings[0].icon, sys::IconWarning);
        road.warnings.clear();
    }
    sys::Poll().MachineRunning = false;
    // The names that stand for one directory and one program need not look like the disk's.
    EXPECT_EQ(SelectionRefusal("shapes", "rectangle"), "");

    EXPECT_EQ(sys::Slot(1).Name, "Rectangle");
    EXPECT_TRUE(sys::Slot(1).Loaded);
    EXPECT_EQ(test::ReadBytes(Base(1) + "tbl"), tableBefore);
    EXPECT_TRUE(SentSinceMark().empty());

    // A load already under way turns a second one away without a word.
    ProgramLoading().Loading = true;
    EXPECT_FALSE(SelectProgram("Shapes", "Circles").Loaded);
    EXPECT_TRUE(road.warnings.empty());
    EXPECT_EQ(sys::Slot(1).Name, "Rectangle");
}

TEST_F(ProgramLoadingTest, ProgramsWithCodeErrorsOrAnIllegalKerfWidthLeaveTheSlotEmpty)
{
    StartController();
    MakeInstallation(sim->LinkPath(), 2);
    OpenLink();
    WriteProgram("Shapes/Broken.prg", {"G71 G90", "GOTO N999", "M30"});
    // A hole of radius 0.1 cut on its inside with a kerf width of 0.2.
    WriteProgram("Shapes/TinyHole.prg", {"G71 G90", "G40 K0.2", "G00 X100 Y100", "G31 T2=3", "G41 F1000",
                                         "G01 X100.1 Y100", "G03 I-0.1 J0", "G40", "M30"});
    struct Case {
        const char* program;
        const char* message;
    };
    for (const Case& c : {Case{"Broken", "\nBroken\nCan Not Be Selected Due To Errors in Code !"},
                          Case{"TinyHole", "\nTinyHole\nCan Not Be Selected Due To Illegal Kerf Width !"}}) {
        SCOPED_TRACE(c.program);
        ASSERT_TRUE(SelectProgram("Shapes", "Rectangle").Loaded);
        MarkSent();
        road.warnings.clear();

        const SelectOutcome outcome = SelectProgram("Shapes", c.program);
        EXPECT_FALSE(outcome.Loaded);
        EXPECT_TRUE(outcome.SlotChanged);
        EXPECT_EQ(road.Texts(), std::vector<std::string>{c.message});
        EXPECT_FALSE(SlotFilesLeft(2));
        EXPECT_FALSE(sys::Slot(2).Loaded);
        EXPECT_TRUE(sys::Slot(2).Name.empty());
        EXPECT_EQ(road.buttonCaptions[2], "PROGRAM 2   F11");
        // Nothing of the refused program reaches the controller, and nothing of the program
        // before it is left there to run: the slot's first index holds the end row.
        EXPECT_EQ(SentSinceMark(), std::vector<std::string>{"TABLE(750,-999)"});
    }
    EXPECT_TRUE(platform::FileExists(root + "Service/Reverse.txt"));
}

TEST_F(ProgramLoadingTest, WithTheLinkOffTheSlotIsLoadedAndNothingIsSent)
{
    MakeInstallation("/nonexistent/ttyTrio", 2);
    ASSERT_FALSE(sys::Link().LinkEnabled);
    const SelectOutcome outcome = SelectProgram("Production", "Nest");
    ASSERT_TRUE(outcome.Loaded) << outcome.Message;
    ExpectRoadGolden("road_nest_slot2", 2);
    EXPECT_TRUE(sys::Slot(2).Loaded);
    EXPECT_EQ(road.buttonCaptions[2], "Nest   F11");
    EXPECT_EQ(sys::TableStreaming().LastTableRow, 0);
    EXPECT_TRUE(road.warnings.empty());
}

} // namespace
} // namespace cordalis::files
