// Started by itself the backup manager does nothing: its work is done by its
// class clsBackup, which the scheduler creates.
int main()
{
    return 0;
}
