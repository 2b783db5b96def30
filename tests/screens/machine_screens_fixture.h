#pragma once
// The main window at work with the machine screens: what the controller received after an
// action (the poll's queries, table rows and the link's empty resynchronising lines left out),
// refusal boxes answered and recorded, and entries on the number pad.
#include <QImage>
#include <QPainter>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "main_window_fixture.h"
#include "screens/number_form.h"
#include "screens/warning_form.h"

namespace cordalis::test {

using Lines = std::vector<std::string>;

class MachineScreensFixture : public MainWindowTest {
protected:
    // Runs the action and expects exactly these command lines, in order, and no more.
    void ExpectSent(const std::function<void()>& action, const Lines& expected, const std::string& what)
    {
        const size_t mark = sim->LogLines().size();
        action();
        WaitFor([&] { return CommandsSince(mark).size() >= expected.size(); }, 2000);
        QTest::qWait(60);
        EXPECT_EQ(CommandsSince(mark), expected) << what;
    }

    // Runs the action; with a box text, expects that refusal box (answered with OK) and
    // nothing sent, otherwise no box and exactly the lines.
    void ExpectRefusal(const std::function<void()>& action, const std::string& boxText, const Lines& lines)
    {
        if (boxText.empty()) {
            ExpectSent(action, lines, "allowed");
            return;
        }
        bool answered = false;
        std::string shown;
        AnswerModal(
            [&shown](platform::Form* box) {
                shown = screens::Warning().WarningText;
                Control<platform::CommandButton>(box, "WarningButton(1)")->click();
            },
            &answered);
        ExpectSent(action, {}, "refused");
        EXPECT_TRUE(WaitFor([&answered] { return answered; }));
        EXPECT_EQ(shown, boxText);
    }

    // Runs the action that opens the number pad, types the text and presses OK (or CANCEL).
    void PadEntry(const std::function<void()>& action, const std::string& typed, bool ok)
    {
        bool answered = false;
        AnswerModal(
            [typed, ok](platform::Form* form) {
                auto* pad = qobject_cast<screens::NumberForm*>(form);
                ASSERT_TRUE(pad);
                if (!typed.empty()) QTest::keyClicks(pad->NumberBox, QString::fromStdString(typed));
                (ok ? pad->OkButton : pad->ExitButton)->click();
            },
            &answered);
        action();
        EXPECT_TRUE(WaitFor([&answered] { return answered; }));
    }

    // The status word of the simulated machine, once the poll has read it.
    void SetStatus(int32_t word)
    {
        sim->Control("set VR(19)=" + std::to_string(word));
        ASSERT_TRUE(WaitFor([word] {
            return sys::Poll().StatusWord == word && sys::Displays().WarningBit == (word & 4096);
        }));
    }

    // The screen of that name once its opening step has run.
    template <class T>
    T* OpenedScreen(const std::string& name)
    {
        if (!WaitFor([&name] {
                platform::Form* f = platform::FindLoadedForm(name);
                return f && f->Opened();
            }))
            return nullptr;
        return qobject_cast<T*>(platform::FindLoadedForm(name));
    }

    // Opens a screen as the machine menu does.
    template <class T>
    T* Open(const std::string& name)
    {
        if (screens::ShowScreen(name)) screens::Conventions().ActiveFormName = name;
        return OpenedScreen<T>(name);
    }
};

} // namespace cordalis::test
