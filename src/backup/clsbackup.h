#pragma once

// The backup manager's public class: creating it opens the backup window and
// shows it without waiting. The creator may release the object at once; the
// window stays open until the user closes it.
class clsBackup
{
  public:
    clsBackup();
    // Does nothing.
    void test() {}
};
