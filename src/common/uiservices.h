#pragma once

#include <QString>

class QWidget;

// How many windows of this name (case-sensitive) are loaded. A "frmList" or
// "frmMessageEdit" counts only when its Tag is not empty (it holds a list or
// a message).
int CountFormInstances(const QString &name);

// Whether a loaded window of this name (case-sensitive) is visible.
bool IsFormVisible(const QString &name);

// Opens a web address in the user's browser. An address that starts with
// neither "http://" nor "https://" (any case) gets "http://" in front, and
// the caller's text changes too; only http and https addresses are opened.
// A failure says so in a message box.
void BrowseURL(QString &address, QWidget *owner = nullptr);

// From now on each prompt that the end of the program answers, nobody being
// there to answer it, is named in Errors.log with its answer.
void logPromptsAnsweredForTheEnd();
