// SPDX-License-Identifier: GPL-3.0-or-later
#include "value_box.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>

namespace keldar::toolkit {

namespace {

// The margins a line edit keeps between its contents rectangle and its text.
constexpr int kHorizontalMargin = 2;
constexpr int kVerticalMargin = 1;

// Point sizes are tried in steps this small.
constexpr double kPointSizeStep = 0.25;

}  // namespace

ValueBox::ValueBox(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
}

QRect ValueBox::TextArea() const {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    return contents.marginsRemoved(textMargins())
        .adjusted(kHorizontalMargin, kVerticalMargin, -kHorizontalMargin, -kVerticalMargin);
}

bool ValueBox::TextFits() const {
    return fontMetrics().horizontalAdvance(text()) <= TextArea().width();
}

QFont ValueBox::ShownFont() const {
    QFont shown = font();
    if (TextFits()) {
        return shown;
    }
    const int room = TextArea().width();
    const double own = font().pointSizeF();
    for (double size = own - kPointSizeStep; size >= kSmallestPointSize; size -= kPointSizeStep) {
        shown.setPointSizeF(size);
        if (QFontMetrics(shown).horizontalAdvance(text()) <= room) {
            return shown;
        }
    }
    shown.setPointSizeF(std::min(own, kSmallestPointSize));
    return shown;
}

QString ValueBox::ShownText() const {
    if (TextFits()) {
        return text();
    }
    return QFontMetrics(ShownFont()).elidedText(text(), Qt::ElideRight, TextArea().width());
}

void ValueBox::paintEvent(QPaintEvent* event) {
    if (TextFits()) {
        QLineEdit::paintEvent(event);
        return;
    }
    // The panel as the text box draws it, then the text in its smaller size.
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    painter.setFont(ShownFont());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(TextArea(), int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine,
                     ShownText());
}

bool ValueBox::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        if (!TextFits()) {
            const auto* help = static_cast<QHelpEvent*>(event);
            QToolTip::showText(help->globalPos(), text(), this, rect());
        } else {
            QToolTip::hideText();
        }
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

}  // namespace keldar::toolkit
