#include "platform/qt/controls.h"

#include <QApplication>
#include <QImage>

#include <algorithm>

#include <gtest/gtest.h>

#include "screens/gui_test_support.h"

namespace cordalis::platform {
namespace {

QImage Render(Label& label)
{
    label.resize(200, 30);
    return label.grab().toImage();
}

// A caption's "&" marks the hot letter: it takes no room of its own and is drawn as an
// underline, so the caption looks like the plain word plus one underlined letter.
TEST(Label, AmpersandIsDrawnAsAnUnderlinedHotLetter)
{
    Label hot(nullptr, "&PROGRAM");
    Label plain(nullptr, "PROGRAM");
    EXPECT_EQ(hot.sizeHint().width(), plain.sizeHint().width());
    EXPECT_EQ(hot.Caption(), "&PROGRAM");

    const QImage a = Render(hot);
    const QImage b = Render(plain);
    ASSERT_EQ(a.size(), b.size());
    // Only the underline differs: every row that differs lies below the letters' middle.
    int firstDifferentRow = -1;
    for (int y = 0; y < a.height() && firstDifferentRow < 0; ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                firstDifferentRow = y;
                break;
            }
    ASSERT_GE(firstDifferentRow, 0) << "no underline drawn";
    EXPECT_GT(firstDifferentRow, a.height() / 2);

}

// A button that cannot be pressed shows it: its caption is greyed, its face unchanged. A
// screen locked as a whole keeps its buttons' look.
TEST(CommandButton, ADisabledButtonIsDrawnGreyed)
{
    QWidget screen;
    screen.resize(200, 60);
    CommandButton button(&screen, "&SEND");
    button.setGeometry(0, 0, 200, 60);
    SetBackColour(&button, 0xC0C0C0);
    SetForeColour(&button, 0x000000);
    const auto render = [&button] { return button.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const QImage enabled = render();
    const auto darkest = [](const QImage& image) {
        int least = 255;
        for (int y = 8; y < image.height() - 8; ++y)
            for (int x = 8; x < image.width() - 8; ++x) least = std::min(least, qGray(image.pixel(x, y)));
        return least;
    };
    EXPECT_LT(darkest(enabled), 40);   // black text

    button.setEnabled(false);
    const QImage disabled = render();
    EXPECT_NE(disabled, enabled);
    EXPECT_GT(darkest(disabled), 60);   // no black left: the caption is grey
    EXPECT_EQ(disabled.pixel(100, 4), enabled.pixel(100, 4));   // the face keeps its colour

    button.setEnabled(true);
    screen.setEnabled(false);
    EXPECT_EQ(render(), enabled);
}

} // namespace
} // namespace cordalis::platform
