// SPDX-License-Identifier: GPL-3.0-or-later
#include "info_window.h"

#include <QFontInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <string_view>

#include "keldar_version.h"
#include "twips.h"

namespace keldar {
namespace {

using toolkit::TwipsRect;

// One paragraph, all upper case, sized to fill m_disclaimer.
constexpr std::string_view kDisclaimer =
    "THE KELDAR TELEMETRY DECODER IS GIVEN TO YOU AS IT STANDS. THE AUTHOR MAKES NO PROMISE OF "
    "ANY KIND ABOUT IT, WHETHER STATED OR IMPLIED, AND IN PARTICULAR NONE THAT IT IS FIT TO BE "
    "SOLD OR FIT FOR ANY USE YOU HAVE IN MIND. YOU USE IT WHOLLY AT YOUR OWN RISK. IN NO EVENT "
    "SHALL THE AUTHOR BE LIABLE FOR ANY DAMAGE, LOSS OF DATA, LOSS OF PROFIT OR OTHER HARM, "
    "DIRECT OR INDIRECT, THAT COMES FROM USING THIS PROGRAM OR FROM BEING UNABLE TO USE IT, EVEN "
    "IF TOLD THAT SUCH HARM MIGHT HAPPEN.";
// The build stops if the paragraph's length is no longer 485 characters, so any edit to the text
// must also update this count.
static_assert(kDisclaimer.size() == 485);

// The point size may be fractional, such as 8.25; bold and underline are off unless asked for.
QFont SansSerif(qreal points, bool bold = false, bool underline = false) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

// Each label is named so it can be found by object name, is aligned top-left, and fills its
// background white. Its parent owns and deletes it.
QLabel* AddLabel(QWidget* parent, const char* name, QRect geometry, const QString& text = {}) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    label->setPalette(palette);
    return label;
}

// The substitute for the design's fonts is wider than they are: a caption that would be cut
// off takes the largest smaller size at which it shows whole.
void FitCaption(QLabel* label) {
    QFont font = label->font();
    // Starts from the font's current size in pixels and shrinks one pixel per pass while the
    // preferred width exceeds the label's width, stopping at 8. For example, a 13-pixel caption
    // that fits at 11 is set to 12 and then 11.
    for (int pixels = QFontInfo(font).pixelSize();
         label->sizeHint().width() > label->width() && pixels > 8;) {
        font.setPixelSize(--pixels);
        label->setFont(font);
    }
}

// Only the text colour changes, so the white background from AddLabel stays.
void SetTextColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

}  // namespace

QIcon ProgramIcon() {
    return QIcon(QStringLiteral(":/keldar/window_icon.png"));
}

// The window has no parent, a title bar and a close button only, and a fixed-size hint.
Info::Info()
    : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("Info"));
    setWindowTitle(QStringLiteral("Info"));
    setWindowIcon(ProgramIcon());
    // The twips are converted to pixels. The fixed size keeps the design's absolute layout from
    // being stretched.
    setFixedSize(TwipsRect(0, 0, 8655, 4620).size());
    setFont(SansSerif(8.25));  // the default of every label not given a font of its own
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);

    // Every geometry is in twips, measured from the top left of the label's parent.
    m_title = AddLabel(this, "titleLabel", TwipsRect(120, 120, 3855, 375),
                       QStringLiteral("KELDAR-1 Telemetry Decoder"));
    m_title->setFont(SansSerif(13.5));
    m_rightsLine1 = AddLabel(this, "rightsLine1", TwipsRect(120, 600, 3255, 255),
                             QStringLiteral("Copyright (C) 2018 the Keldar team"));
    m_rightsLine2 = AddLabel(this, "rightsLine2", TwipsRect(120, 840, 3255, 255),
                             QStringLiteral("Free to use for amateur radio"));
    m_station =
        AddLabel(this, "stationLabel", TwipsRect(120, 1080, 735, 255), QStringLiteral("Tolvek"));
    m_station->setFont(SansSerif(8.25, true));
    SetTextColour(m_station, Qt::black);

    m_versionFrame = new QFrame(this);
    m_versionFrame->setObjectName(QStringLiteral("versionFrame"));
    m_versionFrame->setGeometry(TwipsRect(120, 1440, 3375, 615));
    m_versionFrame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    // The geometry is relative to the frame, its parent. The text stays empty until Load fills it.
    m_versionLine = AddLabel(m_versionFrame, "versionLine", TwipsRect(120, 240, 3135, 255));
    m_versionLine->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    m_homepageCaption = AddLabel(this, "homepageCaption", TwipsRect(120, 2280, 855, 255),
                                 QStringLiteral("Homepage:"));
    m_homepage = AddLabel(this, "homepageLink", TwipsRect(1080, 2280, 1815, 255),
                          QStringLiteral("keldar.example.org"));
    m_emailCaption =
        AddLabel(this, "emailCaption", TwipsRect(120, 2520, 615, 255), QStringLiteral("e-mail:"));
    m_email = AddLabel(this, "emailLink", TwipsRect(1080, 2520, 1815, 255),
                       QStringLiteral("tolvek@example.org"));
    // Drawn like links, but nothing opens them: the labels have no handler.
    for (QLabel* link : {m_homepage, m_email}) {
        link->setFont(SansSerif(8.25, false, true));
        SetTextColour(link, QColor(0, 0, 255));
    }

    m_betaNotice = AddLabel(this, "betaNotice", TwipsRect(120, 2880, 1215, 255),
                            QStringLiteral("BETA Relase"));
    m_betaNotice->setFont(SansSerif(8.25, true));
    SetTextColour(m_betaNotice, QColor(255, 0, 0));

    // Load supplies the text. Word wrap lets it run over several lines and makes the fitting loop
    // below skip it.
    m_disclaimer = AddLabel(this, "disclaimer", TwipsRect(120, 3240, 8415, 1215));
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(8.25);
    m_disclaimer->setFont(arial);
    m_disclaimer->setWordWrap(true);
    SetTextColour(m_disclaimer, QColor(128, 128, 128));

    // Built without AddLabel, so it has no white fill behind the image.
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("picture"));
    m_picture->setPixmap(QPixmap(QStringLiteral(":/keldar/info_picture.png")));
    m_picture->setGeometry(TwipsRect(4080, 0, 4500, 3135));
    m_picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Load must come before the fitting, or the version line would be measured while still empty
    // and never shrunk.
    Load();
    // findChildren searches all descendants, so the version line inside the frame is fitted too.
    // The picture is skipped.
    for (QLabel* caption : findChildren<QLabel*>()) {
        if (!caption->wordWrap() && caption != m_picture) {
            FitCaption(caption);
        }
    }
}

void Info::Load() {
    m_versionLine->setText(VersionText());
    m_disclaimer->setText(DisclaimerText());
}

// Joins "Version ", the version constant, four spaces, and the release date in parentheses.
QString Info::VersionText() {
    return QStringLiteral("Version ") + QLatin1String(kVersionText) + QStringLiteral("    (") +
           QLatin1String(kReleaseDateText) + QStringLiteral(")");
}

QString Info::DisclaimerText() {
    return QLatin1String(kDisclaimer);
}

// The pointer becomes null once the window deletes itself on close, so the check below creates a
// new window.
Info* Info::Show() {
    // Closing deletes the window, so the next Show loads a fresh one with its start-up state.
    static QPointer<Info> open;
    if (!open) {
        open = new Info;
        open->setAttribute(Qt::WA_DeleteOnClose);
        // If there is no primary screen, the window keeps its default position.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // Centring the frame rather than the client area also counts the title bar in the
            // centring.
            QRect frame = open->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            open->move(frame.topLeft());
        }
    }
    // Showing, raising and activating also bring an already open window to the front.
    open->show();
    open->raise();
    open->activateWindow();
    return open;
}

}  // namespace keldar
