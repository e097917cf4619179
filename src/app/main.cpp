/*
 * Hands the process's arguments to runMainProgram and returns the exit status it gives.
 */
#include "app/programmain.h"

int main(int argc, char **argv)
{
    return runMainProgram(argc, argv);
}
