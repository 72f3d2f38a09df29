// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QWidget>

namespace keldar::toolkit {

// A picture box with a persistent image: drawing goes into Image(), which always has the
// box's size in pixels and keeps what was drawn when the box is moved or resized.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    QImage& Image() { return m_image; }
    const QImage& Image() const { return m_image; }
    int ScaleWidth() const { return width(); }
    int ScaleHeight() const { return height(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

}  // namespace keldar::toolkit
