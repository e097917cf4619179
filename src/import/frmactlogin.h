#pragma once

#include <QString>

// frmActLogin, shown modally through the prompt seam (window "frmActLogin",
// a test answers with files = {user, password}): OK gives the two entries as
// typed, Cancel two empty texts. The password is handed on, never stored.
void ActLogin(QString &usr, QString &password, const QString &fn);
