// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace keldar::toolkit {

// What the program asks of the file-open dialog.
struct OpenDialogRequest {
    // Choices as "description|pattern|description|pattern...", first choice first.
    QString filter;
    bool multipleSelection = true;
    // The longest selection text the dialog may hand back (characters).
    int maxSelectionLength = 32767;
};

struct OpenDialogResult {
    enum class Outcome {
        Chosen,             // `selection` holds the selection text
        Cancelled,          // the user closed the dialog without choosing
        SelectionTooLarge,  // the selection text would exceed maxSelectionLength
        Failed,             // the dialog could not be shown
    };
    Outcome outcome = Outcome::Cancelled;
    // One file: its full path. Several: the directory, then for each file a NUL character
    // (code 0) and its name.
    QString selection;
};

// What the program asks of the save dialog.
struct SaveDialogRequest {
    // Choices as for OpenDialogRequest::filter.
    QString filter;
    // The path the dialog proposes: its directory and file name.
    QString proposedPath;
    // Added to a chosen name without an extension ("csv", without the dot).
    QString defaultSuffix;
};

struct SaveDialogResult {
    enum class Outcome {
        Chosen,     // `path` holds the full path; an existing file there may be replaced
        Cancelled,  // the user closed the dialog without choosing, or it could not be shown
    };
    Outcome outcome = Outcome::Cancelled;
    QString path;
};

// The file dialogs. The window asks only through this interface, so tests can answer in its
// place.
class FileDialogAdapter {
public:
    virtual ~FileDialogAdapter() = default;
    virtual OpenDialogResult ShowOpen(QWidget* parent, const OpenDialogRequest& request) = 0;
    // Asks where to save; one that answers nothing cancels.
    virtual SaveDialogResult ShowSave(QWidget* parent, const SaveDialogRequest& request);
};

// The selection text for the chosen paths, in the dialog's order (see OpenDialogResult).
QString SelectionText(const QStringList& paths);

// The result for the paths a dialog returned: cancelled when there are none, too large when
// their selection text is longer than maxSelectionLength.
OpenDialogResult ResultFromPaths(const QStringList& paths, int maxSelectionLength);

// Qt's own file dialog, the same on every desktop.
class QtFileDialogAdapter : public FileDialogAdapter {
public:
    OpenDialogResult ShowOpen(QWidget* parent, const OpenDialogRequest& request) override;
    // Asks before replacing an existing file.
    SaveDialogResult ShowSave(QWidget* parent, const SaveDialogRequest& request) override;
};

}  // namespace keldar::toolkit
