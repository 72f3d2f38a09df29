// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QRadioButton>
#include <vector>

namespace keldar::toolkit {

// An option button that a click can select but never clear: clearing is the group's job.
class OptionButton : public QRadioButton {
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;

protected:
    void nextCheckState() override { setChecked(true); }
};

// The option buttons of one container, addressed by index (from `first` to count - 1; the
// indexes below `first` name no button). At most one is selected. When a
// button becomes selected, by a click or by SetValue(index, true), the group clears the
// others and then raises Click(index), all before the call that selected it returns.
// Selecting the button that is already selected raises nothing.
class OptionButtonGroup : public QObject {
    Q_OBJECT
public:
    OptionButtonGroup(QWidget* container, int count, int first = 0);

    int Count() const { return static_cast<int>(m_buttons.size()); }
    // nullptr for an index that names no button.
    OptionButton* Button(int index) const;

    bool Value(int index) const;
    // True selects the button (see above); false clears it and raises nothing.
    void SetValue(int index, bool value);

signals:
    void Click(int index);

private:
    void OnToggled(int index, bool checked);

    std::vector<OptionButton*> m_buttons;
};

}  // namespace keldar::toolkit
