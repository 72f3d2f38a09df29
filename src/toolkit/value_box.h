// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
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

    // A mark of the value: a bar along the box's left edge and `arrows` after the text, both
    // in `colour` (so the mark reads on any back colour and not by colour alone), and `hover`
    // said when the pointer rests on the box. The arrows are "\u25B2" (up) and "\u25BC" (down),
    // drawn as small triangles so that they fit beside a short value; none takes the mark
    // away.
    void SetMark(const QString& arrows, const QColor& colour, const QString& hover);
    QString MarkArrows() const { return m_markArrows; }
    QString MarkHover() const { return m_markHover; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The room for the text inside the frame and the margins.
    QRect TextArea() const;
    void PaintMark(QPainter& painter) const;
    int ArrowsWidth() const;

    QString m_markArrows;
    QColor m_markColour;
    QString m_markHover;
};

}  // namespace keldar::toolkit
