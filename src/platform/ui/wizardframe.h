#pragma once

#include <QList>
#include <QString>

#include <array>
#include <functional>

class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;

// The frame every wizard window shares: its picture at the left, the step's
// heading over the pages, and the buttons Help, Exit, Back, Next and Finish
// below (Help hidden; F1 asks for it).
struct WizardFrame
{
    static constexpr int ButtonCount = 5;
    static constexpr int HelpButton = 0;

    QLabel *heading = nullptr;
    QStackedWidget *pages = nullptr;
    std::array<QPushButton *, ButtonCount> buttons{};
};

struct WizardFrameLook
{
    QString pictureName; // object name of the picture
    QString iconName;    // theme icon drawn as the picture
    QString headingName; // object name of the heading
    bool buttonsAutoDefault = true;
};

// Lays the frame out on the dialog with the pages in order (named
// "picPage_<n>") and calls `clicked` with a button's index when it is
// clicked, and with the Help button's index on F1.
WizardFrame buildWizardFrame(QDialog &dialog, const WizardFrameLook &look, const QList<QWidget *> &pages,
                             const std::function<void(int)> &clicked);

// The small pieces wizard pages are made of.
QLabel *wrappedLabel(const QString &text, const QString &name = {});
QPushButton *namedButton(const QString &name, const QString &caption);
// The Build List and Interrupt buttons of a wizard's last step, in a row.
QHBoxLayout *buildActionRow(QPushButton *&build, QPushButton *&interrupt);
