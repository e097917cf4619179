#pragma once

#include <QString>

#include <functional>

// How a list window saves: through the open/delete/save-as chooser in its
// save mode. The window asks; the chooser names the list and stores it
// (SaveList), which reopens the stored list in a new window.

// The chooser's buttons.
namespace SaveAnswer {
inline constexpr int Save = 0;
inline constexpr int DontSave = 1;
inline constexpr int Cancel = 2;
inline constexpr int Ok = 3;
} // namespace SaveAnswer

struct ListSaveChoice
{
    int button = SaveAnswer::Cancel;
    bool stored = false; // the list now lies in the list folder under its name
};

// `saveCommand` is true from the Save and Save As commands, false from the
// question of a closing window.
using ListSaveChooser =
    std::function<ListSaveChoice(const QString &listPath, const QString &caption, bool saveCommand)>;

// The chooser in charge; an empty one restores askListNameAndSave.
void setListSaveChooser(ListSaveChooser chooser);
ListSaveChoice runListSaveChooser(const QString &listPath, const QString &caption, bool saveCommand);

// The plain chooser used until the full one is installed: a closing window
// asks Yes/No/Cancel first; then the name is asked and the list saved.
ListSaveChoice askListNameAndSave(const QString &listPath, const QString &caption, bool saveCommand);

// The open/delete/save-as chooser window in its save mode, on the list
// window that holds the file; the program installs it.
ListSaveChoice saveInChooserWindow(const QString &listPath, const QString &caption, bool saveCommand);
