#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// A picture of the HTML: its reference as written (quotes kept) and the
// Content-ID it is sent under.
struct ImageRef
{
    QString reference;
    QString contentId;
};
using ImageList = QVector<ImageRef>;

using AttributePair = QPair<QString, QString>;

// The local picture references of the HTML: the source of each tag opened by
// openMarker ("<IMG"), then the background of each "<Table" tag; a value
// holding "http://" is a web address and is left out.
QStringList GetImages(const QString &html, const QString &closeMarker, const QString &openMarker);

QVector<AttributePair> ParseTagAttributes(const QString &tag);

// Index of the first pair whose name contains name (without regard to case), or -1.
int FindAttribute(const QString &name, const QVector<AttributePair> &pairs);

QStringList GetUniqueEntries(const QStringList &list);

// "qvx" + index + suffix for each entry (the engine's suffix is the sender
// address followed by "6497657").
ImageList AssignContentIDs(const QStringList &list, const QString &suffix);

// Replaces every reference in the HTML (without regard to case) by "cid:"
// and its Content-ID; returns the rewritten HTML.
QString Path2CID(QString &html, const ImageList &images);
