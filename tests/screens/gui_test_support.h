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
#include <QEvent>
#include <QTest>
#include <QTimer>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/qt/controls.h"
#include "platform/qt/form.h"
#include "platform/qt/screen_fonts.h"
#include "support/patience.h"

namespace cordalis::test {

namespace detail {

// The answers of modal screens asked for and not yet given, oldest first, and the watch over
// modal screens that no answer is coming for.
struct ModalAnswers {
    struct Pending {
        std::function<void(cordalis::platform::Form*)> answer;
        bool* answered = nullptr;
        QTimer* timer = nullptr;
    };
    std::deque<Pending*> pending;
    // The screens an answer is working on right now (an answer may wait inside itself).
    std::vector<QPointer<QWidget>> inHand;
    QTimer* watch = nullptr;
    QPointer<QWidget> unanswered;   // the modal screen up with no answer coming, since `upFor`
    QElapsedTimer upFor;
    bool leftOne = false;           // the running test has already left a screen unanswered

    static ModalAnswers& Get()
    {
        static ModalAnswers answers;
        return answers;
    }

    bool InHand(const QWidget* w) const
    {
        return std::any_of(inHand.begin(), inHand.end(), [w](const QPointer<QWidget>& p) { return p == w; });
    }

    // Every answer not given is forgotten: what it refers to is about to go.
    void DropPending()
    {
        for (Pending* p : pending) delete p->timer;
        qDeleteAll(pending);
        pending.clear();
    }
};

// What a screen shows in words: its name, its title and the texts of its labels.
inline std::string ScreenText(QWidget* screen)
{
    QStringList parts{screen->objectName()};
    auto add = [&parts](const QString& text) {
        const QString t = text.simplified();
        if (!t.isEmpty() && !parts.contains(t)) parts << t;
    };
    add(screen->windowTitle());
    for (auto* panel : screen->findChildren<cordalis::platform::Panel3D*>())
        if (panel->isVisible()) add(cordalis::platform::ToQString(panel->Caption()));
    for (auto* label : screen->findChildren<QLabel*>())
        if (label->isVisible()) add(label->text());
    return parts.join(QLatin1String(" | ")).toStdString();
}

// Looked at every 20 ms while a modal screen is up. A modal screen that is up with no answer
// waiting for it and none working on it holds the test in its modal loop for good: nothing in
// the test can answer it any more. Once it has been up that way for the patience (far above
// any time a screen the program closes itself stays up), or at once when the test has already
// left one unanswered, the test fails with the screen's text and the screen is closed, so the
// test ends with the failure instead of hanging the run.
inline void WatchModalScreens()
{
    ModalAnswers& a = ModalAnswers::Get();
    QWidget* box = QApplication::activeModalWidget();
    // With no modal screen the watch rests (a test may count what wakes the event loop).
    if (!box && a.watch) a.watch->stop();
    auto* form = qobject_cast<cordalis::platform::Form*>(box);
    // A modal screen of the program is answered by an answer waiting for it.
    const bool answerComing = form && !a.pending.empty();
    if (!box || answerComing || a.InHand(box)) {
        a.unanswered = nullptr;
        return;
    }
    if (a.unanswered != box) {
        a.unanswered = box;
        a.upFor.start();
    }
    if (!a.leftOne && a.upFor.elapsed() < kPatienceMs) return;
    a.leftOne = true;
    a.unanswered = nullptr;
    ADD_FAILURE() << "A modal screen was left unanswered: " << ScreenText(box);
    if (form) form->Unload();
    else box->close();
}

// Starts the watch when a modal window is shown or activated, or blocks another window.
class ModalShowFilter : public QObject {
protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::WindowActivate && type != QEvent::WindowBlocked) return false;
        ModalAnswers& a = ModalAnswers::Get();
        if (a.watch && !a.watch->isActive() &&
            (type == QEvent::WindowBlocked || (object->isWidgetType() && static_cast<QWidget*>(object)->isModal())))
            a.watch->start();
        return false;
    }
};

// Around each test: its answers and its watch start afresh, and answers it asked for and
// never used end with it.
class ModalAnswersListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        ModalAnswers::Get().leftOne = false;
        ModalAnswers::Get().unanswered = nullptr;
    }
    void OnTestEnd(const ::testing::TestInfo&) override { ModalAnswers::Get().DropPending(); }
};

inline ::testing::TestEventListener* const kModalAnswersListener = [] {
    auto* listener = new ModalAnswersListener;
    ::testing::UnitTest::GetInstance()->listeners().Append(listener);
    return listener;
}();

} // namespace detail

// One QApplication for the whole test program (offscreen under CTest), and the watch over its
// modal screens.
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
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
            detail::ModalAnswers& a = detail::ModalAnswers::Get();
            a.watch = new QTimer;
            a.watch->setInterval(20);
            QObject::connect(a.watch, &QTimer::timeout, &detail::WatchModalScreens);
            showFilter_ = new detail::ModalShowFilter;
            QCoreApplication::instance()->installEventFilter(showFilter_);
        }
    }
    void TearDown() override
    {
        detail::ModalAnswers& a = detail::ModalAnswers::Get();
        a.DropPending();
        delete showFilter_;
        showFilter_ = nullptr;
        delete a.watch;
        a.watch = nullptr;
        cordalis::platform::ResetForms();
        delete app_;
        app_ = nullptr;
    }

private:
    QApplication* app_ = nullptr;
    QObject* showFilter_ = nullptr;
};

inline ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Waits, letting events run, until the condition holds. `ms` is about what the wait takes on
// an idle machine; it goes on for the patience (support/patience.h) at least, so that only a
// condition that never comes makes it give up (false).
inline bool WaitFor(const std::function<bool()>& condition, int ms = 3000)
{
    const int limit = Patience(ms);
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > limit) return false;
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

// Runs `answer` on the next modal screen as soon as it is up and its opening step has run,
// however long the program takes to get there; the code that opened it waits in its modal
// loop meanwhile. Answers asked for one after the other take the screens in that order, and a
// screen that an answer is working on is left to it. `answered` tells afterwards whether a
// screen was found. An answer still waiting when the test ends is dropped; a modal screen that
// no answer comes for fails the test with its text (see WatchModalScreens).
inline void AnswerModal(std::function<void(cordalis::platform::Form*)> answer, bool* answered = nullptr)
{
    if (answered) *answered = false;
    detail::ModalAnswers& a = detail::ModalAnswers::Get();
    auto* pending = new detail::ModalAnswers::Pending{std::move(answer), answered, new QTimer};
    a.pending.push_back(pending);
    pending->timer->setInterval(5);
    QObject::connect(pending->timer, &QTimer::timeout, [pending] {
        detail::ModalAnswers& a = detail::ModalAnswers::Get();
        if (a.pending.empty() || a.pending.front() != pending) return;
        auto* f = OpenedModalForm();
        if (!f || a.InHand(f)) return;
        a.pending.pop_front();
        pending->timer->stop();
        pending->timer->deleteLater();
        const std::unique_ptr<detail::ModalAnswers::Pending> done(pending);
        if (done->answered) *done->answered = true;
        a.inHand.emplace_back(f);
        done->answer(f);
        // An answer given inside this one has ended before it: the last entry is this one's.
        a.inHand.pop_back();
    });
    pending->timer->start();
}

// Forgets every answer asked for and not yet given (before the test takes away what they
// refer to).
inline void DropPendingAnswers()
{
    detail::ModalAnswers::Get().DropPending();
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
