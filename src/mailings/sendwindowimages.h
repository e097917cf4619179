#pragma once

#include <QIcon>
#include <QString>

// The pictures of the send window by key: "Ok" and "Fail" for result lines,
// "send_on", "send_off", "send_pause", "pause_on", "pause_off", "stop_on",
// "stop_off" for the three buttons and "wiz_1" to "wiz_6" for the animation.
QIcon sendWindowImage(const QString &key);
