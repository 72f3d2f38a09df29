// SPDX-License-Identifier: GPL-3.0-or-later
#include "option_group.h"

#include <QSignalBlocker>
#include <algorithm>

namespace keldar::toolkit {

OptionButtonGroup::OptionButtonGroup(QWidget* container, int count, int first)
    : QObject(container) {
    // Indexes below `first` get null slots, so a button's index equals its position and Count()
    // includes them. For example, first 2 and count 5 gives [null, null, b2, b3, b4], with Count()
    // 5.
    m_buttons.assign(static_cast<std::size_t>(std::max(first, 0)), nullptr);
    for (int index = std::max(first, 0); index < count; ++index) {
        auto* button = new OptionButton(container);
        // The group keeps the buttons exclusive itself, so that the order "clear the others,
        // then Click" holds for clicks and for code alike.
        button->setAutoExclusive(false);
        connect(button, &QAbstractButton::toggled, this,
                [this, index](bool checked) { OnToggled(index, checked); });
        m_buttons.push_back(button);
    }
}

OptionButton* OptionButtonGroup::Button(int index) const {
    // Null slots below `first` also come back as nullptr from here.
    if (index < 0 || index >= Count()) {
        return nullptr;
    }
    return m_buttons[static_cast<std::size_t>(index)];
}

bool OptionButtonGroup::Value(int index) const {
    const OptionButton* button = Button(index);
    return button != nullptr && button->isChecked();
}

void OptionButtonGroup::SetValue(int index, bool value) {
    OptionButton* button = Button(index);
    if (button == nullptr) {
        return;
    }
    if (value) {
        // A button that is already checked emits no toggled, so no Click is raised.
        button->setChecked(true);  // runs OnToggled, and so Click, before returning
    } else {
        // Clearing is done with signals blocked, so no toggled(false) reaches any listener.
        const QSignalBlocker quiet(button);
        button->setChecked(false);
    }
}

void OptionButtonGroup::OnToggled(int index, bool checked) {
    if (!checked) {
        return;
    }
    // The others are cleared quietly before Click, so a Click handler sees exactly one button
    // selected.
    for (int other = 0; other < Count(); ++other) {
        OptionButton* button = m_buttons[static_cast<std::size_t>(other)];
        if (other != index && button != nullptr && button->isChecked()) {
            const QSignalBlocker quiet(button);
            button->setChecked(false);
        }
    }
    emit Click(index);
}

}  // namespace keldar::toolkit
