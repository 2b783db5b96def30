#include "screens/warning_form.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "screens/library.h"
#include "screens/screen_conventions.h"

namespace cordalis::screens {

using platform::CommandButton;

namespace {

WarningState g_warning;

constexpr int kWidth = 520;
constexpr int kHeight = 240;
constexpr int kTitleHeight = 36;

} // namespace

WarningState& Warning()
{
    return g_warning;
}

void ResetWarning()
{
    g_warning = WarningState();
}

bool ShowWarning(const std::string& text, int16_t buttons, int16_t icon)
{
    auto& w = Warning();
    if (w.WarningShowing) return false;
    w.WarningShowing = true;
    w.WarningButtons = buttons;
    w.WarningText = text;
    w.WarningIcon = icon;
    (new WarningForm)->ShowModal();
    const bool answer = w.WarningButtons != 0;
    w.WarningShowing = false;
    return answer;
}

// ---- WarningPicture ----

WarningPicture::WarningPicture(QWidget* parent, Kind kind) : QWidget(parent), kind_(kind)
{
    setFixedSize(24, 24);
    hide();
}

void WarningPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QString mark;
    if (kind_ == Kind::Warning) {
        QPainterPath triangle;
        triangle.moveTo(r.center().x(), r.top());
        triangle.lineTo(r.right(), r.bottom());
        triangle.lineTo(r.left(), r.bottom());
        triangle.closeSubpath();
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(255, 210, 0));
        p.drawPath(triangle);
        mark = "!";
    } else {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(kind_ == Kind::Question ? QColor(40, 90, 220) : QColor(40, 160, 60));
        p.drawEllipse(r);
        mark = kind_ == Kind::Question ? "?" : "i";
    }
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(15);
    p.setFont(f);
    p.setPen(kind_ == Kind::Warning ? Qt::black : Qt::white);
    p.drawText(r.adjusted(0, kind_ == Kind::Warning ? 4 : 0, 0, 0), Qt::AlignCenter, mark);
}

// ---- WarningForm ----

WarningForm::WarningForm() : Screen("WarningForm")
{
    setFixedSize(kWidth, kHeight);
    move((1024 - kWidth) / 2, (768 - kHeight) / 2);
    WarningPanel = MakePanels("WarningPanel", "PAXTEL 32", QRect(0, 0, kWidth, kTitleHeight),
                              QRect(0, kTitleHeight, kWidth, kHeight - kTitleHeight));
    QWidget* title = WarningPanel[0];
    QWidget* body = WarningPanel[1];

    const auto makePair = [title](std::array<WarningPicture*, 3>& pair, WarningPicture::Kind kind,
                                  const char* name) {
        for (int i = 1; i <= 2; ++i) {
            pair[i] = new WarningPicture(title, kind);
            pair[i]->setObjectName(QString::fromLatin1(name) + "(" + QString::number(i) + ")");
            pair[i]->move(i == 1 ? 8 : kWidth - 32, (kTitleHeight - 24) / 2);
        }
    };
    makePair(WarningImage, WarningPicture::Kind::Warning, "WarningImage");
    makePair(QuestionImage, WarningPicture::Kind::Question, "QuestionImage");
    makePair(InformationImage, WarningPicture::Kind::Information, "InformationImage");

    WarningLabel = new QLabel("WARNING", body);
    WarningLabel->setObjectName("WarningLabel");
    WarningLabel->setTextFormat(Qt::PlainText);
    WarningLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    WarningLabel->setWordWrap(true);
    WarningLabel->setGeometry(16, 4, kWidth - 32, 130);
    QFont big = WarningLabel->font();
    big.setPointSize(12);
    big.setBold(true);
    WarningLabel->setFont(big);

    const int top = kHeight - kTitleHeight - 58;
    WarningButton[2] = MakeButton(body, "WarningButton(2)", "&OK", QRect(24, top, 140, 44));
    WarningButton[1] = MakeButton(body, "WarningButton(1)", "&OK", QRect(180, top, 160, 44));
    WarningButton[0] = MakeButton(body, "WarningButton(0)", "&CANCEL", QRect(kWidth - 164, top, 140, 44));
    for (int16_t i = 0; i < 3; ++i) {
        WarningButton[i]->setFont(big);
        connect(WarningButton[i], &CommandButton::clicked, this, [this, i] { ButtonClick(i); });
    }
}

void WarningForm::Open()
{
    auto& w = Warning();
    const auto showPair = [](std::array<WarningPicture*, 3>& pair) {
        pair[1]->show();
        pair[2]->show();
    };
    switch (w.WarningIcon) {
    case 1: showPair(WarningImage); break;
    case 2: showPair(QuestionImage); break;
    case 3: showPair(InformationImage); break;
    default: break;
    }
    WarningLabel->setText(platform::ToQString(w.WarningText));

    CommandButton* focus = nullptr;
    switch (w.WarningButtons) {
    case 1:
        WarningButton[1]->SetCaption("&OK");
        WarningButton[0]->hide();
        WarningButton[1]->show();
        WarningButton[2]->hide();
        SetCancelButton(WarningButton[1]);
        SetDefaultButton(WarningButton[1]);
        focus = WarningButton[1];
        break;
    case 2:
    case 3:
        WarningButton[0]->SetCaption(w.WarningButtons == 2 ? "&CANCEL" : "&NO");
        WarningButton[2]->SetCaption(w.WarningButtons == 2 ? "&OK" : "&YES");
        WarningButton[0]->show();
        WarningButton[1]->hide();
        WarningButton[2]->show();
        SetCancelButton(WarningButton[0]);
        SetDefaultButton(WarningButton[2]);
        focus = WarningButton[2];
        break;
    default:
        break;
    }
    if (focus) focus->setFocus();
    w.WarningButtons = 0;
    Beep();
}

void WarningForm::ButtonClick(int16_t index)
{
    Warning().WarningButtons = index;
    Unload();
}

bool WarningForm::ScreenKeyDown(int16_t keyCode, Qt::KeyboardModifiers)
{
    switch (keyCode) {
    case 'O':
    case 'Y':
        (WarningButton[2]->isVisibleTo(this) ? WarningButton[2] : WarningButton[1])->click();
        return true;
    case 'C':
    case 'N':
        WarningButton[0]->click();
        return true;
    default:
        return false;
    }
}

void WarningForm::HideImages()
{
    for (auto* pair : {&WarningImage, &QuestionImage, &InformationImage}) {
        (*pair)[1]->hide();
        (*pair)[2]->hide();
    }
}

void WarningForm::Closing()
{
    // Closed before it opened (or by other means than a button): the answer is "no".
    if (!Opened()) Warning().WarningButtons = 0;
    HideImages();
    WarningLabel->clear();
    Warning().WarningShowing = false;
}

// Reset with the rest of its library (tests).
const platform::ModuleResets::Entry kModuleReset{LibraryResets(), &ResetWarning};

} // namespace cordalis::screens
