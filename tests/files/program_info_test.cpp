// Program information and batch counters: the values in the program's units, the batch
// arithmetic, and the batch screen storing and sending what the operator sets.
#include <QMouseEvent>

#include "files/program_info_form.h"
#include "files/program_info_values.h"
#include "screens/main_window_fixture.h"
#include "screens/number_form.h"
#include "screens/warning_form.h"
#include "platform/text_file.h"
#include "system/slot_files.h"
#include "system/utility.h"

namespace cordalis::test {
namespace {

TEST(ProgramInfoValues, LengthsInTheProgramsUnits)
{
    // The length comes in as millimetres and is shown in metres, rounded to three decimals with
    // trailing zeros dropped: 12345.6 becomes 12.346, 1200 becomes 1.2 and zero stays a bare 0.
    EXPECT_EQ(files::LengthLine("RAPID", 12345.6f, false), "RAPID : 12.346 m");
    EXPECT_EQ(files::LengthLine("RAPID", 1200.0f, false), "RAPID : 1.2 m");
    EXPECT_EQ(files::LengthLine("RAPID", 0.0f, false), "RAPID : 0 m");
    // Inches are shown with one decimal: 1000 / 25.4 = 39.37, hence 39.4.
    EXPECT_EQ(files::LengthLine("PROFILE", 1000.0f, true), "PROFILE : 39.4\"");
}

TEST(ProgramInfoValues, BatchArithmetic)
{
    struct Case {
        int32_t p, r, d;
        bool valid;
        int32_t s, g;
    };
    // Sheets required is parts required over parts per sheet, rounded up: 25 / 10 gives 3, while
    // 30 / 10 stays 3. One sheet done leaves 2 to go; five done leave -2, so the result is not
    // held at zero. With no parts required both results are 0, even with 4 sheets done. Zero or
    // negative parts per sheet give no result at all.
    const Case cases[] = {
        {10, 25, 1, true, 3, 2}, {10, 30, 0, true, 3, 3}, {0, 30, 0, false, 0, 0},
        {10, 0, 4, true, 0, 0},  {10, 25, 5, true, 3, -2}, {-3, 5, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.p << " " << c.r << " " << c.d);
        const auto batch = files::ComputeBatch(c.p, c.r, c.d);
        ASSERT_EQ(batch.has_value(), c.valid);
        // Both sides agree by now, so an empty result was expected here and must not be
        // dereferenced below.
        if (!batch) continue;
        EXPECT_EQ(batch->SheetsRequired, c.s);
        EXPECT_EQ(batch->SheetsToGo, c.g);
        EXPECT_EQ(batch->PartsRequired, c.r);
    }
    // Blanks around the number are ignored and a whole number comes back. Text beyond the 32-bit
    // range of the counters yields no value instead of a wrapped one.
    EXPECT_EQ(files::ReadBatchBox(" 12.5 "), 12);
    EXPECT_EQ(files::ReadBatchBox("99999999999"), std::nullopt);
    EXPECT_EQ(files::BatchEntryText(25.0), "25");
    EXPECT_EQ(files::BatchEntryText(1e12), std::nullopt);
}

class ProgramInfoScreensTest : public MainWindowTest {
protected:
    // Shows the screen, then polls until a form of that name exists, has type T and reports itself
    // opened. A timeout only records a failure, so the result can be null and callers assert on it
    // before use.
    template <class T>
    T* Open(const char* name)
    {
        screens::ShowScreen(name);
        T* form = nullptr;
        EXPECT_TRUE(WaitFor([&] {
            form = qobject_cast<T*>(platform::FindLoadedForm(name));
            return form && form->Opened();
        })) << name;
        return form;
    }
    static void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    // Types `text` on the number pad that the click opens and presses OK.
    static void TypeOnPad(QWidget* box, const std::string& text)
    {
        // The answer is arranged before the click that opens the pad. The lambda holds its own
        // copy of the text, so it does not depend on the caller's argument.
        AnswerModal([text](platform::Form* pad) {
            // Twelve presses are enough to empty the pad of any 32-bit value, which takes at most
            // 11 characters with its sign.
            for (int i = 0; i < 12; ++i) QTest::keyClick(pad, Qt::Key_Backspace);
            QTest::keyClicks(pad, QString::fromStdString(text));
            QTest::keyClick(pad, Qt::Key_Return);
        });
        Click(box);
    }
};

TEST_F(ProgramInfoScreensTest, ProgramInformationShowsTheActiveSlot)
{
    StartUp();
    auto* form = Open<files::SetupForm>("SetupForm");
    ASSERT_TRUE(form);
    GrabToPng(form, "setup_form");
    const sys::ProgramSlot& slot = sys::Slot(1);
    EXPECT_EQ(form->MaterialDescription->Caption(), slot.Material);
    EXPECT_EQ(form->SheetSize[1]->Caption(), sys::FormatNumber(slot.SheetX, 2));
    EXPECT_EQ(form->StatsLabel[1]->Caption(), files::LengthLine("RAPID", slot.Statistics.RapidLength, false));
    // Only the start of the line is compared: rfind with position 0 returns 0 just when the
    // caption begins with that text.
    EXPECT_EQ(form->StatsLabel[2]->Caption().rfind("PROFILE : ", 0), 0u);
    // F10 does not switch the slot from here.
    QTest::keyClick(form, Qt::Key_F11);
    EXPECT_EQ(sys::ProgramSlots().ActiveSlot, 1);
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([] { return !platform::FindLoadedForm("SetupForm"); }));
}

TEST_F(ProgramInfoScreensTest, BatchSetAndClearStoreAndSendTheCounters)
{
    StartUp();
    auto* form = Open<files::BatchForm>("BatchForm");
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->Editing());
    // In view mode a click opens no pad.
    Click(form->BatchBox[1]);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    QTest::keyClick(form, Qt::Key_S);
    ASSERT_TRUE(form->Editing());
    EXPECT_EQ(form->ClearButton->Caption(), "&CANCEL");
    EXPECT_FALSE(form->ExitButton->isEnabled());
    // Only boxes 1, 2 and 4 are typed. Boxes 3 and 5 are worked out on OK: 25 parts at 10 per
    // sheet need 3 sheets, and with 1 done 2 remain.
    TypeOnPad(form->BatchBox[1], "10");
    TypeOnPad(form->BatchBox[2], "25");
    TypeOnPad(form->BatchBox[4], "1");
    EXPECT_EQ(form->BatchBox[1]->Caption(), "10");
    GrabToPng(form, "batch_form_edit");
    // The poll leaves typed values alone while editing.
    QTest::qWait(300);
    EXPECT_EQ(form->BatchBox[2]->Caption(), "25");
    QTest::keyClick(form, Qt::Key_O);
    EXPECT_FALSE(form->Editing());
    EXPECT_EQ(form->BatchBox[3]->Caption(), "3");
    EXPECT_EQ(form->BatchBox[5]->Caption(), "2");
    EXPECT_TRUE(Sent("VR(82)=10"));
    EXPECT_TRUE(Sent("VR(83)=25"));
    EXPECT_TRUE(Sent("VR(84)=3"));
    EXPECT_TRUE(Sent("VR(85)=1"));
    auto btc = platform::ReadTextLines(sys::SlotFilePath(1, "btc"));
    ASSERT_TRUE(btc);
    ASSERT_GE(btc->size(), 5u);
    // The file's lines carry padding blanks, so they are trimmed before comparing. The first line
    // holds parts per sheet, the third the computed sheets required.
    EXPECT_EQ(sys::Trim((*btc)[0]), "10");
    EXPECT_EQ(sys::Trim((*btc)[2]), "3");

    // Parts per sheet 0: refused, still editing, nothing sent.
    QTest::keyClick(form, Qt::Key_S);
    TypeOnPad(form->BatchBox[1], "0");
    std::string shown;
    // Set up before OK is pressed, because the warning appears during that key press. Its text is
    // copied while the box is still open.
    AnswerModal([&](platform::Form* box) {
        shown = screens::Warning().WarningText;
        QTest::keyClick(box, Qt::Key_Return);
    });
    QTest::keyClick(form, Qt::Key_O);
    EXPECT_EQ(shown, "\nInvalid Batch Settings !");
    EXPECT_TRUE(form->Editing());
    // A number too large for a counter is refused and the box keeps its value.
    TypeOnPad(form->BatchBox[2], "99999999999");
    EXPECT_EQ(form->BatchBox[2]->Caption(), "25");
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_FALSE(form->Editing());

    // Editing has to be over first: during an edit this button reads CANCEL, and only in view mode
    // does C zero the counters.
    QTest::keyClick(form, Qt::Key_C);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(form->BatchBox[static_cast<size_t>(i)]->Caption(), "0");
    EXPECT_TRUE(Sent("VR(82)=0"));
    EXPECT_TRUE(Sent("VR(85)=0"));
    EXPECT_EQ(sys::Slot(1).Counters.PartsPerSheet, 0);
}

} // namespace
} // namespace cordalis::test
