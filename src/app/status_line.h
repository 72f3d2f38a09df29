// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>

#include "status_text.h"

namespace keldar {

// The window's status line: a read-only line without a frame that shows the start of its text.
// A text too long for it gives way in the middle of the capture's folders (FitStatusText), never
// in its state, counts or sharing figures; the whole text is then the line's tool tip.
class StatusLine : public QLineEdit {
    Q_OBJECT
public:
    explicit StatusLine(QWidget* parent = nullptr);

    void SetStatus(const StatusText& status);
    // A text with no path in it, such as "PATH saved" (the path is the whole text's start).
    void SetPathStatus(const QString& path, const QString& after = QString());

    // The text before any shortening.
    QString WholeText() const { return m_status.Whole(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Fit();

    StatusText m_status;
};

}  // namespace keldar
