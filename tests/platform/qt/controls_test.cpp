#include "platform/qt/controls.h"

#include <QApplication>
#include <QImage>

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

} // namespace
} // namespace cordalis::platform
