// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

namespace keldar::toolkit {

// A read-only text box for one value. A text that fits shows as in any text box. One that does
// not fit is drawn in a smaller size, down to kSmallestPointSize, and what still does not fit
// then ends with an ellipsis, so a cut-off number never reads as a smaller one. While the text
// does not fit at the box's own size, resting the pointer on the box shows it whole.
class ValueBox : public QLineEdit {
    Q_OBJECT
public:
    // Below this a value is no longer read at a glance on a 96 dpi screen.
    static constexpr double kSmallestPointSize = 7.0;

    explicit ValueBox(QWidget* parent = nullptr);

    // Whether the text shows whole at the box's own font size.
    bool TextFits() const;
    // The text as drawn (the whole text, or its start and an ellipsis) and the font it is
    // drawn in.
    QString ShownText() const;
    QFont ShownFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The room for the text inside the frame and the margins.
    QRect TextArea() const;
};

}  // namespace keldar::toolkit
