// SPDX-License-Identifier: GPL-3.0-or-later
#include "status_line.h"

#include <QStyle>
#include <QStyleOptionFrame>

namespace keldar {

namespace {

// The margins a line edit keeps between its contents and its text, and one for the cursor.
constexpr int kTextMargins = 2 * 2 + 1;

}  // namespace

StatusLine::StatusLine(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
    setFrame(false);
}

void StatusLine::SetStatus(const StatusText& status) {
    m_status = status;
    Fit();
}

void StatusLine::SetPathStatus(const QString& path, const QString& after) {
    SetStatus({QString(), path, after});
}

void StatusLine::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    Fit();
}

void StatusLine::Fit() {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    const int room = contents.width() - textMargins().left() - textMargins().right() - kTextMargins;
    const QFontMetrics metrics = fontMetrics();
    const QString fitted = FitStatusText(m_status, room, [&metrics](QStringView text) {
        return metrics.horizontalAdvance(text.toString());
    });
    setText(fitted);
    // The start is what names the state; a text that still runs on is cut at its end.
    setCursorPosition(0);
    setToolTip(fitted == m_status.Whole() ? QString() : m_status.Whole());
}

}  // namespace keldar
