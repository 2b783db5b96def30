#pragma once
// Helpers of the tests that drive real widgets: the application object, answering a modal
// screen from inside its wait, and pictures of screens for a maintainer to look at.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QtGlobal>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/qt/controls.h"
#include "platform/qt/form.h"
#include "platform/qt/screen_fonts.h"

namespace cordalis::test {

// One QApplication for the whole test program (offscreen under CTest).
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The offscreen platform cannot raise windows and says so at every raise.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (message.contains(QLatin1String("does not support raise()"))) return;
            qt_message_output(type, context, message);
        });
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "cordalis-test";
            static char* argv[] = {name, nullptr};
            app_ = new QApplication(argc, argv);
            // The screens' own faces, as start-up loads them (screen_fonts_test.cpp checks them).
            (void)cordalis::platform::LoadScreenFonts();
        }
    }
    void TearDown() override
    {
        cordalis::platform::ResetForms();
        delete app_;
        app_ = nullptr;
    }

private:
    QApplication* app_ = nullptr;
};

inline ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Waits, letting events run, until the condition holds or `ms` have passed.
inline bool WaitFor(const std::function<bool()>& condition, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(5);
    }
    return true;
}

// The loaded screen of that name once its opening step has run (waiting for it), else nullptr.
template <class T>
T* OpenedForm(const char* name)
{
    T* form = nullptr;
    EXPECT_TRUE(WaitFor([&] {
        form = qobject_cast<T*>(cordalis::platform::FindLoadedForm(name));
        return form && form->Opened();
    })) << name;
    return form;
}

// The modal screen in front once its opening step has run, else nullptr.
inline cordalis::platform::Form* OpenedModalForm()
{
    auto* f = qobject_cast<cordalis::platform::Form*>(QApplication::activeModalWidget());
    return (f && f->Opened()) ? f : nullptr;
}

// Runs `answer` on the modal screen as soon as it is up; the code that opened it waits in
// its modal loop meanwhile. `answered` tells afterwards whether a screen was found.
inline void AnswerModal(std::function<void(cordalis::platform::Form*)> answer, bool* answered = nullptr)
{
    if (answered) *answered = false;
    auto* timer = new QTimer;
    timer->setInterval(5);
    int triesLeft = 600;
    QObject::connect(timer, &QTimer::timeout, [timer, answer, answered, triesLeft]() mutable {
        auto* f = OpenedModalForm();
        if (!f && --triesLeft > 0) return;
        timer->stop();
        timer->deleteLater();
        if (!f) return;
        if (answered) *answered = true;
        answer(f);
    });
    timer->start();
}

// A child widget by object name (controls are named as "WarningButton(2)").
template <class T = QWidget>
T* Control(QWidget* form, const char* name)
{
    return form->findChild<T*>(QString::fromLatin1(name));
}

// Renders a widget into <build>/screens-png/<name>.png and returns the path.
inline std::string GrabToPng(QWidget* widget, const std::string& name)
{
    const QString dir = QString::fromLatin1(CORDALIS_BINARY_DIR) + "/screens-png";
    QDir().mkpath(dir);
    const QString path = dir + "/" + QString::fromStdString(name) + ".png";
    widget->grab().save(path);
    return path.toStdString();
}

// A picture of the whole screen area (1024 x 768): the main window with the open screens over
// it in load order, saved as <build>/screens-png/<name>.png.
inline void GrabScreenArea(const std::string& name)
{
    QImage area(1024, 768, QImage::Format_RGB32);
    QPainter painter(&area);
    for (platform::Form* form : platform::LoadedForms())
        if (form->isVisible()) painter.drawPixmap(form->pos(), form->grab());
    painter.end();
    const QString dir = QString::fromLatin1(CORDALIS_BINARY_DIR) + "/screens-png";
    QDir().mkpath(dir);
    area.save(dir + "/" + QString::fromStdString(name) + ".png");
}

// Pixel probes for drawing tests: the image colour of a scheme colour (red in the lowest
// byte), the pixel under a point, and whether the colour lies within `radius` pixels of it.
inline QRgb Rgb(int32_t colour)
{
    return platform::ColourOf(colour).rgb();
}

inline QRgb PixelAt(const QImage& image, QPointF at)
{
    return image.pixel(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y())));
}

inline bool ColourNear(const QImage& image, QPointF at, int32_t colour, int radius = 1)
{
    const int cx = static_cast<int>(std::floor(at.x()));
    const int cy = static_cast<int>(std::floor(at.y()));
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
            if (image.valid(x, y) && image.pixel(x, y) == Rgb(colour)) return true;
    return false;
}

} // namespace cordalis::test
