#pragma once

class mdiMain;

// Sets the commands the shell itself serves on the main window's dispatcher:
// closing, saving and exiting, the Edit menu, arranging and hiding windows,
// the list-bar toggle and the keyboard's way to the list bar, the console tool, the message tools on the active
// window, help, Options and About. The list, message, mailing and import
// commands are set by their own subsystems.
void installShellCommands(mdiMain &window);

// The console tool's command: a checked tool shows the console (when it is
// not shown already) and lists it in the Window menu, an unchecked one hides
// it; then the tools follow the console.
void PVCentralCommand(mdiMain &window);
// The list-bar toggle: hides a shown list bar (bringing back every hidden
// document window but the console) or shows a hidden one.
void toggleListbar(mdiMain &window);
