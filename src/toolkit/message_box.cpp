// SPDX-License-Identifier: GPL-3.0-or-later
#include "message_box.h"

#include <QMessageBox>

#include "services.h"

namespace keldar::toolkit {

// Shows nothing and answers Yes.
bool MessageBoxAdapter::Ask(QWidget*, const QString&) {
    return true;
}

bool QtMessageBoxAdapter::Ask(QWidget* parent, const QString& question) {
    QMessageBox box(QMessageBox::Question, ProgramName(), question,
                    QMessageBox::Yes | QMessageBox::No, parent);
    // No is the default, so pressing Enter declines.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void QtMessageBoxAdapter::Show(QWidget* parent, const QString& text) {
    // There is no icon and only OK, and the call blocks until the box closes.
    QMessageBox box(QMessageBox::NoIcon, ProgramName(), text, QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace keldar::toolkit
