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

    // The version line, as Load writes it into Label2.
    static QString VersionText();
    // The warranty disclaimer, as Load writes it into Label11.
    static QString DisclaimerText();

private:
    // Fills the version line and the disclaimer, each time the window is loaded.
    void Load();

    QLabel* Label1;
    QLabel* Label3;
    QLabel* Label10;
    QLabel* Label8;
    QFrame* Frame1;
    QLabel* Label2;
    QLabel* Label6;
    QLabel* Label4;
    QLabel* Label7;
    QLabel* Label5;
    QLabel* Label9;
    QLabel* Label11;
    QLabel* Image1;
};

// The picture the main window and the Info window carry as their icon (64 x 63 pixels).
QIcon ProgramIcon();

}  // namespace keldar
