#include "support/mimeparse.h"

#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

const char *kScript = R"py(
import sys, json, base64, email
from email import policy

def parsed(raw):
    msg = email.message_from_bytes(raw, policy=policy.default)
    defects = []

    def walk(part):
        defects.extend(type(d).__name__ for d in part.defects)
        for _, value in part.items():
            defects.extend(type(d).__name__ for d in getattr(value, "defects", ()))
        node = {"type": part.get_content_type()}
        if part["Content-Type"] is not None:
            node["params"] = dict(part["Content-Type"].params)
        if part.is_multipart():
            node["parts"] = [walk(p) for p in part.iter_parts()]
            return node
        node["cid"] = part.get("Content-ID") or ""
        node["filename"] = part.get_filename() or ""
        node["charset"] = part.get_content_charset() or ""
        if part.get_content_maintype() == "text":
            node["text"] = part.get_content().replace("\r\n", "\n")
        node["bytes"] = base64.b64encode(part.get_payload(decode=True)).decode()
        return node

    headers = {}
    for name, value in msg.items():
        headers.setdefault(name, []).append(str(value))
    body = walk(msg)
    return {"headers": headers, "defects": defects, "body": body}

if sys.argv[1:] == ["many"]:
    print(json.dumps([parsed(base64.b64decode(m)) for m in json.load(sys.stdin)]))
else:
    print(json.dumps(parsed(sys.stdin.buffer.read())))
)py";

// Each text of a JSON list read as an address field by getaddresses, or
// by parseaddr as one mailbox; names with their encoded words decoded.
const char *kAddressScript = R"py(
import sys, json
from email.utils import getaddresses, parseaddr
from email.header import decode_header, make_header

def named(pair):
    name, address = pair
    return [str(make_header(decode_header(name))), address]

texts = json.load(sys.stdin)
if sys.argv[1:] == ["parseaddr"]:
    print(json.dumps([parseaddr(t)[1] for t in texts]))
else:
    print(json.dumps([[named(p) for p in getaddresses([t]) if p[1]] for t in texts]))
)py";

// Runs the script with its arguments on the input; its output, or nothing
// when it failed.
QByteArray runScript(const QStringList &arguments, const QByteArray &input, const char *script = kScript)
{
    QProcess python;
    python.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments);
    if (!python.waitForStarted()) {
        ADD_FAILURE() << "python3 did not start";
        return {};
    }
    python.write(input);
    python.closeWriteChannel();
    python.waitForFinished(-1);
    if (python.exitCode() != 0) {
        ADD_FAILURE() << python.readAllStandardError().toStdString();
        return {};
    }
    return python.readAllStandardOutput();
}

} // namespace

QJsonObject parseWithPythonEmail(const QByteArray &message)
{
    return QJsonDocument::fromJson(runScript({}, message)).object();
}

QJsonArray parseAllWithPythonEmail(const QList<QByteArray> &messages)
{
    QJsonArray encoded;
    for (const QByteArray &message : messages)
        encoded.append(QString::fromLatin1(message.toBase64()));
    return QJsonDocument::fromJson(runScript({QStringLiteral("many")}, QJsonDocument(encoded).toJson())).array();
}

QList<QList<std::pair<QString, QString>>> addressesWithPython(const QStringList &fields)
{
    QList<QList<std::pair<QString, QString>>> read;
    const QByteArray input = QJsonDocument(QJsonArray::fromStringList(fields)).toJson();
    for (const QJsonValue &field : QJsonDocument::fromJson(runScript({}, input, kAddressScript)).array()) {
        QList<std::pair<QString, QString>> pairs;
        for (const QJsonValue &pair : field.toArray())
            pairs.append({pair.toArray().at(0).toString(), pair.toArray().at(1).toString()});
        read << pairs;
    }
    return read;
}

QStringList parsedAddressesWithPython(const QStringList &texts)
{
    QStringList addresses;
    const QByteArray input = QJsonDocument(QJsonArray::fromStringList(texts)).toJson();
    for (const QJsonValue &address :
         QJsonDocument::fromJson(runScript({QStringLiteral("parseaddr")}, input, kAddressScript)).array())
        addresses << address.toString();
    return addresses;
}
