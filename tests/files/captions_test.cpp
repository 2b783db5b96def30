// Every screen the system registers, checked for captions that would show a literal "&": a
// caption's "&" marks the underlined hot letter and is drawn only by the system's own label
// and button controls.
#include <QLabel>

#include "screens/keyboard_form.h"
#include "screens/main_window_fixture.h"

namespace cordalis::test {
namespace {

class CaptionsTest : public MainWindowTest {};

TEST_F(CaptionsTest, NoScreenShowsALiteralAmpersand)
{
    StartUp();
    std::vector<std::string> names;
    for (const auto& [name, factory] : screens::ScreenRegistry().factories) names.push_back(name);
    ASSERT_GT(names.size(), 10u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::unique_ptr<platform::Form> form(screens::ScreenRegistry().factories.at(name)());
        if (!form) continue;
        for (const QLabel* label : form->findChildren<QLabel*>()) {
            if (qobject_cast<const platform::Label*>(label)) continue;   // draws "&" as the hot letter
            EXPECT_FALSE(label->text().contains('&')) << label->objectName().toStdString();
        }
        for (const platform::Panel3D* panel : form->findChildren<platform::Panel3D*>())
            EXPECT_EQ(panel->Caption().find('&'), std::string::npos) << panel->objectName().toStdString();
    }
}

// After a pad closes the control that opened it has the keyboard again, so the screen's hot
// keys work at once.
TEST_F(CaptionsTest, TheFocusReturnsToTheScreenWhenThePadCloses)
{
    StartUp();
    screens::ShowScreen("ProgramForm");
    platform::Form* form = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        form = platform::FindLoadedForm("ProgramForm");
        return form && form->Opened();
    }));
    // The window system settles the activations of start-up first.
    QTest::qWait(300);
    form->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == form; }));
    QWidget* before = QApplication::focusWidget();
    ASSERT_NE(before, nullptr);
    AnswerModal([](platform::Form* pad) { QTest::keyClick(pad, Qt::Key_Escape); });
    (void)screens::AskText("ABC", 80);
    EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == before; }));
    EXPECT_EQ(QApplication::activeWindow(), form)
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none") << " "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
}

} // namespace
} // namespace cordalis::test
