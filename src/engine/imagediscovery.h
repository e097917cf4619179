#pragma once

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

// A picture of the HTML: the file its references name (PictureFilePath)
// and the Content-ID it is sent under.
struct ImageRef
{
    QString reference;
    QString contentId;
};
using ImageList = QVector<ImageRef>;

using AttributePair = QPair<QString, QString>;

// The file a picture reference names, read as HTML reads an attribute
// value: its double or single quotes taken off and its character
// references ("&amp;", "&quot;", "&#39;", "&#35;", ...) decoded; a "file:"
// URL is the path it names and a relative name lies in the folder
// messagePictureFolder() gives.
QString PictureFilePath(const QString &reference);

// True for a reference the reader resolves itself, left as written: one with
// a scheme other than "file:" ("https:", "http:", "data:", "cid:",
// "mailto:", ...) or a network path ("//host/logo.png"). Quotes around it do
// not count.
bool IsWebAddress(const QString &reference);

// The local picture references of the HTML, its tags read as HTML reads
// them: the source ("src") of each "img" tag, then the background of each
// "table" tag, as written (quotes kept); web addresses are left out.
QStringList GetImages(const QString &html);

// The files of the local pictures of a message's HTML, each once, in the
// order they are found.
QStringList GetImageFiles(const QString &html);

// The attributes of the first tag of the text, each value as written
// (quotes kept), names in lower case: a value in double or single quotes
// runs to its closing quote, any other to the next blank or ">".
QVector<AttributePair> ParseTagAttributes(const QString &tag);

// Index of the first pair of that name (without regard to case), or -1.
int FindAttribute(const QString &name, const QVector<AttributePair> &pairs);

QStringList GetUniqueEntries(const QStringList &list);

// "qvx" + index + suffix for each entry (the engine's suffix is the sender
// address followed by "6497657").
ImageList AssignContentIDs(const QStringList &list, const QString &suffix);

// Rewrites the source of each picture tag (and the background of each table)
// that names the file of one of the images, however it is quoted or written,
// to "cid:" and its Content-ID;
// nothing else of the HTML changes, a link to the same file neither.
// Returns the rewritten HTML.
QString Path2CID(QString &html, const ImageList &images);
