// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace keldar::toolkit {

// A modal message with an OK button only, no icon, titled with the program's name, and a
// question answered with Yes or No. The window shows messages and asks only through this
// interface, so tests can answer in its place.
class MessageBoxAdapter {
public:
    virtual ~MessageBoxAdapter() = default;
    virtual void Show(QWidget* parent, const QString& text) = 0;
    // Whether the user answered Yes. Adapters that only show messages answer Yes.
    virtual bool Ask(QWidget* parent, const QString& question);
};

class QtMessageBoxAdapter : public MessageBoxAdapter {
public:
    void Show(QWidget* parent, const QString& text) override;
    bool Ask(QWidget* parent, const QString& question) override;
};

}  // namespace keldar::toolkit
