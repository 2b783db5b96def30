#pragma once
// The file handling fixture with the screens' shared state reset around each test, and the
// helpers that open a screen and press its keys.
#include "screens/gui_test_support.h"

#include "file_handling_fixture.h"
#include "screens/global_keys.h"
#include "screens/pad_editing.h"
#include "screens/screen_conventions.h"
#include "screens/screen_registry.h"
#include "screens/warning_form.h"

namespace cordalis::test {

class FileScreensFixture : public FileHandlingTest {
protected:
    void SetUp() override
    {
        FileHandlingTest::SetUp();
        ResetScreens();
    }
    void TearDown() override
    {
        ResetScreens();
        FileHandlingTest::TearDown();
    }
    static void ResetScreens()
    {
        platform::ResetForms();
        screens::ResetScreenRegistry();
        screens::ResetConventions();
        screens::ResetKeyHooks();
        screens::ResetWarning();
        screens::ResetPad();
    }

    template <class T>
    static T* Opened(const char* name)
    {
        return OpenedForm<T>(name);
    }
    // A key pressed on the screen's focused control.
    static void Press(QWidget* form, char key)
    {
        QTest::keyClick(form->focusWidget() ? form->focusWidget() : form, key);
    }
};

} // namespace cordalis::test
