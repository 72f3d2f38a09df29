// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture_box.h"

#include <QPainter>
#include <QResizeEvent>

namespace keldar::toolkit {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

void PictureBox::resizeEvent(QResizeEvent* event) {
    // The size is at least 1×1, so the image is never null after the first resize, even for a zero
    // size.
    const QSize size = event->size().expandedTo(QSize(1, 1));
    if (m_image.size() != size) {
        // The new image starts in the window colour and the old one is copied to its top-left
        // corner. Shrinking crops the old image, and growing leaves the new area in the window
        // colour.
        QImage image(size, QImage::Format_RGB32);
        image.fill(palette().color(QPalette::Window));
        if (!m_image.isNull()) {
            QPainter painter(&image);
            painter.drawImage(0, 0, m_image);
        }
        m_image = std::move(image);
    }
    QWidget::resizeEvent(event);
}

void PictureBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_image);
}

}  // namespace keldar::toolkit
