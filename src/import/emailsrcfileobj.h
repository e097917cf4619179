#pragma once

#include <QString>

// One source file of an address extraction: its type, how it is searched
// and where it lies. The extraction driver and its options dialog fill it;
// the file scanner reads it.
struct EmailSrcFileObj
{
    QString SrcFileType;   // "Mailbox" or "Text" ("Binary" is read as "Text")
    QString SearchOption;  // "All", "Lines" or "Msg"; a mailbox file not "All" is read by header lines
    qint16 SearchFrom = 0; // 1: lines beginning with "From:"
    qint16 SearchTo = 0;   // 1: "To:"
    qint16 SearchCC = 0;   // 1: "Cc:"
    qint16 SearchBCC = 0;  // 1: "Bcc:"
    qint16 SearchText = 0; // 1: lines beginning with SearchTextVal
    QString SearchTextVal;
    QString FilePathAndName;
    QString FileNameOnly; // shown in the progress caption
};
