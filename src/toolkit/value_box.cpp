// SPDX-License-Identifier: GPL-3.0-or-later
#include "value_box.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>
#include <algorithm>

namespace keldar::toolkit {

namespace {

// The margins a line edit keeps between its contents rectangle and its text.
constexpr int kHorizontalMargin = 2;
constexpr int kVerticalMargin = 1;

// Point sizes are tried in steps this small.
constexpr double kPointSizeStep = 0.25;

// A mark's bar width, an arrow's width and height, and the room between the text and the
// arrows and between two arrows, in pixels.
constexpr int kMarkBarWidth = 3;
constexpr int kArrowWidth = 7;
constexpr int kArrowHeight = 6;
constexpr int kMarkGap = 2;
constexpr int kArrowGap = 1;

// Only this character draws an upward triangle; any other character in the arrows draws a downward
// one.
constexpr char16_t kUpArrow = u'\u25B2';

}  // namespace

ValueBox::ValueBox(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
}

// Starts from the style's contents rectangle, removes the text margins SetMark sets for the bar
// and arrows, then the line edit's own 2 px by 1 px inset.
QRect ValueBox::TextArea() const {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    return contents.marginsRemoved(textMargins())
        .adjusted(kHorizontalMargin, kVerticalMargin, -kHorizontalMargin, -kVerticalMargin);
}

bool ValueBox::TextFits() const {
    // Measured with the widget's own font, not the shrunken one.
    return fontMetrics().horizontalAdvance(text()) <= TextArea().width();
}

QFont ValueBox::ShownFont() const {
    QFont shown = font();
    if (TextFits()) {
        return shown;
    }
    // Sizes step down by 0.25 pt from the box's own size: a 9 pt font tries 8.75, 8.5 and so on
    // down to 7.0, returning the first size at which the whole text fits.
    const int room = TextArea().width();
    const double own = font().pointSizeF();
    for (double size = own - kPointSizeStep; size >= kSmallestPointSize; size -= kPointSizeStep) {
        shown.setPointSizeF(size);
        if (QFontMetrics(shown).horizontalAdvance(text()) <= room) {
            return shown;
        }
    }
    // Nothing fit, so the text is drawn at 7 pt, or at the box's own size if that is already
    // smaller, and ShownText elides it.
    shown.setPointSizeF(std::min(own, kSmallestPointSize));
    return shown;
}

QString ValueBox::ShownText() const {
    if (TextFits()) {
        return text();
    }
    // With a font at which the text fits, elidedText returns it whole; the ellipsis appears only
    // when the text is too wide even in ShownFont.
    return QFontMetrics(ShownFont()).elidedText(text(), Qt::ElideRight, TextArea().width());
}

void ValueBox::SetMark(const QString& arrows, const QColor& colour, const QString& hover) {
    // An unchanged mark returns early, so margins are not reset and no repaint is queued.
    if (arrows == m_markArrows && colour == m_markColour && hover == m_markHover) {
        return;
    }
    m_markArrows = arrows;
    m_markColour = colour;
    m_markHover = hover;
    // The text keeps clear of the bar and the arrows; a text that no longer fits shrinks as any.
    if (arrows.isEmpty()) {
        setTextMargins(0, 0, 0, 0);
    } else {
        // The left margin clears the bar, and the right one clears the arrows plus a gap; two
        // arrows reserve 7 + 1 + 7 + 2 = 17 px.
        setTextMargins(kMarkBarWidth, 0, ArrowsWidth() + kMarkGap, 0);
    }
    update();
}

int ValueBox::ArrowsWidth() const {
    const auto count = static_cast<int>(m_markArrows.size());
    return count * kArrowWidth + std::max(count - 1, 0) * kArrowGap;
}

void ValueBox::PaintMark(QPainter& painter) const {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    painter.fillRect(QRect(contents.left(), contents.top(), kMarkBarWidth, contents.height()),
                     m_markColour);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_markColour);
    // Arrows are centred vertically in the contents rectangle.
    const int top = contents.top() + (contents.height() - kArrowHeight) / 2;
    // The first arrow starts kMarkGap past the right edge of the text area, inside the right
    // margin that SetMark reserved.
    int left = TextArea().right() + 1 + kMarkGap;
    for (const QChar arrow : m_markArrows) {
        const bool up = arrow == kUpArrow;
        // An up arrow has its tip at the top and its base at the bottom; a down arrow is the
        // reverse.
        const int tip = up ? top : top + kArrowHeight;
        const int base = up ? top + kArrowHeight : top;
        const QPoint corners[] = {
            {left, base}, {left + kArrowWidth, base}, {left + kArrowWidth / 2, tip}};
        painter.drawPolygon(corners, 3);
        left += kArrowWidth + kArrowGap;
    }
}

void ValueBox::paintEvent(QPaintEvent* event) {
    // When the text fits, the stock QLineEdit painting is used, and the mark is drawn over it.
    if (TextFits()) {
        QLineEdit::paintEvent(event);
        if (!m_markArrows.isEmpty()) {
            QPainter painter(this);
            PaintMark(painter);
        }
        return;
    }
    // The panel as the text box draws it, then the text in its smaller size.
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    painter.setFont(ShownFont());
    painter.setPen(palette().color(QPalette::Text));
    // Drawn into TextArea so the hand-drawn text sits where the line edit would put it, clear of
    // the mark.
    painter.drawText(TextArea(), int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine,
                     ShownText());
    if (!m_markArrows.isEmpty()) {
        PaintMark(painter);
    }
}

bool ValueBox::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        QStringList lines;
        // The full text is offered only when it is shrunk or cut; the mark's hover text follows on
        // its own line.
        if (!TextFits()) {
            lines.append(text());
        }
        if (!m_markHover.isEmpty()) {
            lines.append(m_markHover);
        }
        if (!lines.isEmpty()) {
            const auto* help = static_cast<QHelpEvent*>(event);
            // Passing rect() keeps the tooltip shown only while the pointer stays on the box.
            QToolTip::showText(help->globalPos(), lines.join(QLatin1Char('\n')), this, rect());
        } else {
            QToolTip::hideText();
        }
        // Both branches handle the event here, so QLineEdit never sees it.
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

}  // namespace keldar::toolkit
