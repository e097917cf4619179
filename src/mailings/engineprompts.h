#pragma once

#include "engine/enginenotice.h"

#include <QStringList>

class SendEngine;

// The words and message boxes of what the mailing engine and the socket
// library tell and ask, the same in the main program and the unattended
// sender. Each program's main() calls bindEnginePrompts() once.

// One notice of the engine as its message box.
void showEngineNotice(const EngineNotice &notice);
// The engine's question: send a message naming merge fields the list lacks?
bool askContinueWithInvalidFields(const QStringList &invalidFields);
// One engine's notices and question to the two above.
void bindEnginePrompts(SendEngine &engine);
// Every engine made from now on, and the socket library's notices.
void bindEnginePrompts();
