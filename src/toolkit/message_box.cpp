#include "message_box.h"

#include <QMessageBox>

#include "services.h"

namespace keldar::toolkit {

void QtMessageBoxAdapter::Show(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, ProgramName(), text, QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace keldar::toolkit
