#pragma once

#include "editor/ctlquillpad.h"

#include <QComboBox>
#include <QTest>

// The editor set to send both texts with the HTML in view, as a user does it
// with the keys: End on the message type, then End on the view.
inline void sendBothWithTheHtmlInView(ctlQuillpad &pad)
{
    for (const char *box : {"ddMessageType", "ddView"}) {
        auto *choice = pad.findChild<QComboBox *>(box);
        choice->setFocus();
        QTest::keyClick(choice, Qt::Key_End);
    }
}
