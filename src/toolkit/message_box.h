#pragma once

#include <QString>

class QWidget;

namespace keldar::toolkit {

// A modal message with an OK button only, no icon, titled with the program's name. The window
// shows messages only through this interface, so tests can answer in its place.
class MessageBoxAdapter {
public:
    virtual ~MessageBoxAdapter() = default;
    virtual void Show(QWidget* parent, const QString& text) = 0;
};

class QtMessageBoxAdapter : public MessageBoxAdapter {
public:
    void Show(QWidget* parent, const QString& text) override;
};

}  // namespace keldar::toolkit
