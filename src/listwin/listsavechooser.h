#pragma once

#include <functional>

class QWidget;

// How a list window saves: through the open/delete/save-as chooser in its
// save mode, which names the list, stores it (SaveList) and, when asked to
// reopen it, replaces the asking window by a window on the stored list.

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

// `saveCommand` is true from the Save and Save As commands (the saved list
// is reopened), false from the question of a closing window. Each list
// window is built with the chooser it saves through.
using ListSaveChooser = std::function<ListSaveChoice(QWidget *asking, bool saveCommand)>;

// The open/delete/save-as chooser window in its save mode on the asking
// list window.
ListSaveChoice saveInChooserWindow(QWidget *asking, bool saveCommand);
