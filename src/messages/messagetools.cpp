/*
 * Gives every caller the same MessageTools, created on first call.
 */
#include "messages/messagetools.h"

MessageTools &messageTools()
{
    static MessageTools tools;
    return tools;
}
