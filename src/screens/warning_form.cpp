#include "screens/warning_form.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QTextLayout>

#include <algorithm>
#include <string_view>
#include <vector>

#include "screens/library.h"
#include "screens/screen_conventions.h"

namespace cordalis::screens {

using platform::CommandButton;

namespace {

WarningState g_warning;

constexpr int kWidth = 520;
constexpr int kHeight = 240;
constexpr int kTitleHeight = 36;
// The box grows to show its text, up to nearly the whole screen.
constexpr int kWideWidth = 900;
constexpr int kMaxHeight = 760;
constexpr int kLabelMargin = 16;      // left and right of the text
constexpr int kLabelTop = 4;          // in the body panel
constexpr int kButtonArea = 58;       // from the buttons' top to the bottom of the box
constexpr int kLabelGap = 12;         // between the text and the buttons
constexpr int kMinLabelHeight = kHeight - kTitleHeight - kButtonArea - kLabelTop - kLabelGap;
// Before the layout: lines kept from each end of a long text, characters from each end of a
// long line. Far more than a box can show, so nothing that fits is ever cut here.
constexpr size_t kSourceLinesEachEnd = 100;
constexpr size_t kSourceCharsEachEnd = 2000;

const QString kElided = QStringLiteral("...");

// A long line keeps its two ends around "...".
std::string CutLine(std::string_view line)
{
    if (line.size() <= 2 * kSourceCharsEachEnd + 3) return std::string(line);
    return std::string(line.substr(0, kSourceCharsEachEnd)) + "..." +
           std::string(line.substr(line.size() - kSourceCharsEachEnd));
}

// The lines of the text, a long text's middle lines and a long line's middle given up.
std::vector<std::string> SourceLines(const std::string& text)
{
    std::vector<std::string_view> all;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        all.emplace_back(std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::vector<std::string> kept;
    if (all.size() <= 2 * kSourceLinesEachEnd + 1) {
        for (auto line : all) kept.push_back(CutLine(line));
        return kept;
    }
    for (size_t i = 0; i < kSourceLinesEachEnd; ++i) kept.push_back(CutLine(all[i]));
    kept.emplace_back("...");
    for (size_t i = all.size() - kSourceLinesEachEnd; i < all.size(); ++i) kept.push_back(CutLine(all[i]));
    return kept;
}

} // namespace

QString WarningLayoutText(const std::string& text, const QFont& font, int width, int maxLines)
{
    QStringList lines;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const std::string& source : SourceLines(text)) {
        const QString line = platform::ToQString(source);
        if (line.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(line, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLineWidth(width);
            QString piece = line.mid(l.textStart(), l.textLength());
            while (piece.endsWith(' ')) piece.chop(1);
            lines << piece;
        }
        layout.endLayout();
    }
    maxLines = std::max(maxLines, 3);
    if (lines.size() > maxLines) {
        // The last lines hold what the operator is asked; the first say what happened.
        const qsizetype head = (maxLines - 1) / 2;
        const qsizetype tail = maxLines - 1 - head;
        QStringList shown = lines.mid(0, head);
        shown << kElided;
        shown << lines.mid(lines.size() - tail);
        lines = shown;
    }
    return lines.join('\n');
}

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
    // The text comes wrapped by FitText, which also breaks long unbroken runs.
    WarningLabel->setWordWrap(false);
    QFont big = WarningLabel->font();
    big.setPointSize(12);
    big.setBold(true);
    WarningLabel->setFont(big);

    WarningButton[2] = MakeButton(body, "WarningButton(2)", "&OK", QRect(24, 0, 140, 44));
    WarningButton[1] = MakeButton(body, "WarningButton(1)", "&OK", QRect(180, 0, 160, 44));
    WarningButton[0] = MakeButton(body, "WarningButton(0)", "&CANCEL", QRect(kWidth - 164, 0, 140, 44));
    for (int16_t i = 0; i < 3; ++i) {
        WarningButton[i]->setFont(big);
        connect(WarningButton[i], &CommandButton::clicked, this, [this, i] { ButtonClick(i); });
    }
    Arrange(kWidth, kHeight);
}

void WarningForm::Arrange(int width, int height)
{
    setFixedSize(width, height);
    move((1024 - width) / 2, (768 - height) / 2);
    WarningPanel[0]->setGeometry(0, 0, width, kTitleHeight);
    WarningPanel[1]->setGeometry(0, kTitleHeight, width, height - kTitleHeight);
    for (auto* pair : {&WarningImage, &QuestionImage, &InformationImage}) {
        (*pair)[1]->move(8, (kTitleHeight - 24) / 2);
        (*pair)[2]->move(width - 32, (kTitleHeight - 24) / 2);
    }
    const int top = height - kTitleHeight - kButtonArea;
    WarningLabel->setGeometry(kLabelMargin, kLabelTop, width - 2 * kLabelMargin, top - kLabelTop - kLabelGap);
    // Buttons keep their places from the edges: OK or YES at the left, CANCEL or NO at the
    // right, a lone OK in the middle.
    WarningButton[2]->move(24, top);
    WarningButton[1]->move((width - WarningButton[1]->width()) / 2, top);
    WarningButton[0]->move(width - 164, top);
}

void WarningForm::FitText(const std::string& text)
{
    const QFontMetrics metrics(WarningLabel->font());
    // The height of the lines as the label lays them out and draws them: a line of laid out
    // text can take a pixel or more beyond the font's rounded line spacing.
    const auto textHeight = [&metrics](const QString& laid) {
        return metrics.boundingRect(QRect(0, 0, kWideWidth, kMaxHeight), Qt::AlignHCenter | Qt::AlignTop, laid).height();
    };
    const int lineHeight = std::max(1, textHeight(QStringLiteral("X\nX")) - textHeight(QStringLiteral("X")));
    const int maxLines = (kMaxHeight - kTitleHeight - kButtonArea - kLabelTop - kLabelGap) / lineHeight;
    // A text that would wrap in the standard box gets a wider one first.
    QString laid = WarningLayoutText(text, WarningLabel->font(), kWidth - 2 * kLabelMargin, maxLines);
    int width = kWidth;
    if (laid.count('\n') + 1 > std::count(text.begin(), text.end(), '\n') + 1) {
        width = kWideWidth;
        laid = WarningLayoutText(text, WarningLabel->font(), kWideWidth - 2 * kLabelMargin, maxLines);
    }
    const int labelHeight = std::max(kMinLabelHeight, textHeight(laid));
    Arrange(width, std::min(kMaxHeight, kTitleHeight + kLabelTop + labelHeight + kLabelGap + kButtonArea));
    WarningLabel->setText(laid);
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
    FitText(w.WarningText);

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
