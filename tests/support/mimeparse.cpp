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

// Runs the script with its arguments on the input; its output, or nothing
// when it failed.
QByteArray runScript(const QStringList &arguments, const QByteArray &input)
{
    QProcess python;
    python.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(kScript)} + arguments);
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
