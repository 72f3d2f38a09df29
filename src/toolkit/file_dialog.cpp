// SPDX-License-Identifier: GPL-3.0-or-later
#include "file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace keldar::toolkit {

namespace {

// Qt name filters for "description|pattern|..." choices. Each shows its description
// unchanged; its pattern follows in a second pair of brackets, which the dialog hides. The
// pattern "*.*" means every file to the people who write it, while here it would match only
// names with a dot, so it becomes "*".
QStringList NameFilters(const QString& filter) {
    // Split on '|' and read as description/pattern pairs. A trailing description with no pattern
    // fails i + 1 < size and is dropped, so "Logs|*.log|All" gives one filter. An empty filter
    // gives no filters at all.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        if (pattern == QLatin1String("*.*")) {
            pattern = QStringLiteral("*");
        }
        // For example, "Logs|*.log|All|*.*" yields "Logs (*.log)" and "All (*)";
        // HideNameFilterDetails then shows only "Logs" and "All".
        filters.append(parts[i] + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    return filters;
}

}  // namespace

QString SelectionText(const QStringList& paths) {
    // A single path is handed back whole, with the platform's separators.
    if (paths.size() == 1) {
        return QDir::toNativeSeparators(paths.front());
    }
    if (paths.isEmpty()) {
        return QString();
    }
    // Every path is made relative to the first path's directory. Since the dialog returns files
    // from one directory, each part is a bare file name.
    const QDir directory = QFileInfo(paths.front()).absoluteDir();
    QString text = QDir::toNativeSeparators(directory.absolutePath());
    for (const QString& path : paths) {
        // NUL separates the parts. For example, "/d/a.log" and "/d/b.log" become "/d", NUL,
        // "a.log", NUL, "b.log".
        text += QChar(u'\0');
        text += QDir::toNativeSeparators(directory.relativeFilePath(path));
    }
    return text;
}

OpenDialogResult ResultFromPaths(const QStringList& paths, int maxSelectionLength) {
    OpenDialogResult result;
    if (paths.isEmpty()) {
        result.outcome = OpenDialogResult::Outcome::Cancelled;
        return result;
    }
    QString text = SelectionText(paths);
    // The length counts QChars, including each NUL. A text of exactly maxSelectionLength is still
    // accepted, and only longer ones are refused.
    if (text.size() > maxSelectionLength) {
        result.outcome = OpenDialogResult::Outcome::SelectionTooLarge;
        return result;
    }
    result.outcome = OpenDialogResult::Outcome::Chosen;
    result.selection = std::move(text);
    return result;
}

// Returns a default SaveDialogResult: Cancelled with an empty path.
SaveDialogResult FileDialogAdapter::ShowSave(QWidget*, const SaveDialogRequest&) {
    return {};
}

OpenDialogResult QtFileDialogAdapter::ShowOpen(QWidget* parent, const OpenDialogRequest& request) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.multipleSelection ? QFileDialog::ExistingFiles
                                                 : QFileDialog::ExistingFile);
    // Qt's own widget dialog is used, so behaviour does not depend on the desktop.
    // HideNameFilterDetails hides the bracketed patterns that NameFilters appends.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(NameFilters(request.filter));
    if (dialog.exec() != QDialog::Accepted) {
        // A closed dialog goes through the empty-list case of ResultFromPaths, which reports
        // Cancelled.
        return ResultFromPaths({}, request.maxSelectionLength);
    }
    return ResultFromPaths(dialog.selectedFiles(), request.maxSelectionLength);
}

SaveDialogResult QtFileDialogAdapter::ShowSave(QWidget* parent, const SaveDialogRequest& request) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(NameFilters(request.filter));
    dialog.setDefaultSuffix(request.defaultSuffix);
    // The proposed path is split, so the dialog opens in its directory with its file name already
    // filled in.
    if (!request.proposedPath.isEmpty()) {
        dialog.setDirectory(QFileInfo(request.proposedPath).absolutePath());
        dialog.selectFile(QFileInfo(request.proposedPath).fileName());
    }
    // Both a rejected dialog and an empty selection give the default Cancelled result.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    // Only the first selected path is used, converted to native separators.
    return {SaveDialogResult::Outcome::Chosen,
            QDir::toNativeSeparators(dialog.selectedFiles().front())};
}

}  // namespace keldar::toolkit
