/*
 * Builds a form of nested panels with a drawn picture and opens it by name through the screen
 * registry, so its factory must be registered before ShowSplashScreen can make it. The form has no
 * timer of its own and hands out the one that start-up holds. The picture takes its ink from its
 * own palette each time it paints, so it follows the colours set in SetColours.
 */
#include "screens/splash_form.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "platform/qt/event_wait.h"
#include "plot/colour_scheme.h"
#include "screens/screen_registry.h"
#include "system/qt/startup.h"

namespace cordalis::screens {

using platform::Panel3D;
using plot::ColourName;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// The artwork: a sheet on the machine's bed with a profile being cut and the cutting head
// above it, drawn in the panel's text colour.
class SplashArt : public QWidget {
public:
    // Mouse events pass through the picture to the widget behind it.
    explicit SplashArt(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = palette().color(QPalette::WindowText);
        // In the 600 by 380 area set by the constructor the sheet starts at (40, 171) and measures
        // 520 by 171, which puts its centre at (300, 256.5). The profile and the head are placed
        // from that centre.
        const QRectF sheet(40, height() * 0.45, width() - 80, height() * 0.45);
        p.setPen(QPen(ink, 2));
        p.drawRect(sheet);
        QPainterPath profile;
        const double cx = sheet.center().x();
        const double cy = sheet.center().y();
        profile.addRoundedRect(QRectF(cx - 150, cy - 45, 300, 90), 30, 30);
        profile.addEllipse(QPointF(cx - 90, cy), 18, 18);
        profile.addEllipse(QPointF(cx + 90, cy), 18, 18);
        p.setPen(QPen(ink, 3));
        p.drawPath(profile);
        // The head over the start of the profile, with its beam.
        const QPointF tip(cx + 150, cy);
        QPainterPath head;
        // With the tip at y 256.5 the head starts at 66.5 and ends 60 above the tip, at 196.5. The
        // lower limit of 10 keeps its upper edge inside a widget that is less high.
        const double top = std::max(10.0, tip.y() - 190);
        head.moveTo(tip.x() - 30, top);
        head.lineTo(tip.x() + 30, top);
        head.lineTo(tip.x() + 12, tip.y() - 60);
        head.lineTo(tip.x() - 12, tip.y() - 60);
        head.closeSubpath();
        // The brush is set only now, so that the sheet and the profile are drawn as outlines and
        // the head is filled.
        p.setBrush(ink);
        p.drawPath(head);
        p.setPen(QPen(ink, 2, Qt::DashLine));
        p.drawLine(QPointF(tip.x(), tip.y() - 60), tip);
    }
};

Panel3D* MakePanel(QWidget* parent, const char* name, const char* caption, const QRect& rect, int points)
{
    // The Qt parent owns the panel and deletes it, so the returned pointer is only for access.
    auto* panel = new Panel3D(parent, caption);
    panel->setObjectName(name);
    panel->setGeometry(rect);
    QFont f = panel->font();
    f.setBold(true);
    f.setPointSize(points);
    panel->setFont(f);
    return panel;
}

} // namespace

SplashForm::SplashForm() : Screen("SplashForm")
{
    setWindowTitle(SplashCaption);
    setFixedSize(kWidth, kHeight);
    move(0, 0);
    SplashPanel = MakePanel(this, "SplashPanel", "", QRect(0, 0, kWidth, kHeight), 10);
    SplashPanel->SetBevelWidth(4);
    TitlePanel = MakePanel(SplashPanel, "TitlePanel", "Paxtel 32", QRect(212, 90, 600, 140), 48);
    VersionPanel = MakePanel(SplashPanel, "VersionPanel", SplashVersion, QRect(312, 250, 400, 60), 20);
    VersionPanel->SetBevel(Panel3D::Bevel::Inset);
    // The picture and the two text panels are children of SplashPanel, so their positions count
    // from its corner.
    auto* art = new SplashArt(SplashPanel);
    art->setObjectName("SplashArt");
    art->setGeometry(212, 330, 600, 380);
}

platform::IntervalTimer* SplashForm::Timer() const
{
    // Start-up keeps the ownership; callers must not delete the timer or hold the pointer after
    // start-up has released it.
    return sys::Startup().SplashTimer.get();
}

void SplashForm::SetColours()
{
    // All of the splash in the panel pair; nothing in the header pair.
    plot::PaintBack(this, ColourName::PanelBackground);
    // The picture has no member pointer, because its class is local to this source, so it is found
    // by the object name given in the constructor. The two names must stay the same.
    for (QWidget* w : {static_cast<QWidget*>(SplashPanel), static_cast<QWidget*>(TitlePanel),
                       static_cast<QWidget*>(VersionPanel), findChild<QWidget*>("SplashArt")})
        plot::PaintControl(w, ColourName::PanelBackground, ColourName::PanelText);
    VersionPanel->SetCaption(SplashVersion);
}

bool SplashForm::FormKeyDown(int16_t, Qt::KeyboardModifiers, const QString&)
{
    // The base handler is not called, so not even its default and cancel keys work here.
    return true;
}

void ShowSplashScreen()
{
    ShowScreen("SplashForm");
}

} // namespace cordalis::screens
