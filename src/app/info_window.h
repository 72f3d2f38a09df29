// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QWidget>

class QFrame;
class QLabel;

namespace keldar {

// The about window: title, station identifier, version line, beta notice, contact lines, rights
// notice, warranty disclaimer and a picture. Nothing in it reacts to the user.
class Info : public QWidget {
    Q_OBJECT
public:
    // A window of its own (no owner), so the main window stays usable beside it.
    Info();

    // Opens the one Info window, modeless and without owner: loads it (running Load) when none
    // is open, else only brings the open one to the front. Returns it.
    static Info* Show();

    // The version line, as Load writes it into the version line.
    static QString VersionText();
    // The warranty disclaimer, as Load writes it into the disclaimer label.
    static QString DisclaimerText();

private:
    // Fills the version line and the disclaimer, each time the window is loaded.
    void Load();

    // Found by the same object names: titleLabel, rightsLine1, rightsLine2, stationLabel,
    // versionFrame, versionLine, homepageCaption, homepageLink, emailCaption, emailLink,
    // betaNotice, disclaimer, picture.
    QLabel* m_title;
    QLabel* m_rightsLine1;
    QLabel* m_rightsLine2;
    QLabel* m_station;
    QFrame* m_versionFrame;
    QLabel* m_versionLine;
    QLabel* m_homepageCaption;
    QLabel* m_homepage;
    QLabel* m_emailCaption;
    QLabel* m_email;
    QLabel* m_betaNotice;
    QLabel* m_disclaimer;
    QLabel* m_picture;
};

// The picture the main window and the Info window carry as their icon (64 x 63 pixels).
QIcon ProgramIcon();

}  // namespace keldar
