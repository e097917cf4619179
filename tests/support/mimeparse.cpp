#include "support/mimeparse.h"

#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

const char *kScript = R"py(
import sys, json, base64, email
from email import policy

msg = email.message_from_bytes(sys.stdin.buffer.read(), policy=policy.default)
defects = [type(d).__name__ for d in msg.defects]

def walk(part):
    defects.extend(type(d).__name__ for d in part.defects)
    node = {"type": part.get_content_type()}
    if part.is_multipart():
        node["parts"] = [walk(p) for p in part.iter_parts()]
        return node
    node["cid"] = part.get("Content-ID") or ""
    node["filename"] = part.get_filename() or ""
    node["charset"] = part.get_content_charset() or ""
    if part.get_content_maintype() == "text":
        node["text"] = part.get_content().replace("\r\n", "\n")
    else:
        node["bytes"] = base64.b64encode(part.get_payload(decode=True)).decode()
    return node

headers = {}
for name, value in msg.items():
    headers.setdefault(name, []).append(str(value))
body = walk(msg)
print(json.dumps({"headers": headers, "defects": defects, "body": body}))
)py";

} // namespace

QJsonObject parseWithPythonEmail(const QByteArray &message)
{
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(kScript)});
    if (!python.waitForStarted()) {
        ADD_FAILURE() << "python3 did not start";
        return {};
    }
    python.write(message);
    python.closeWriteChannel();
    python.waitForFinished(30000);
    const QByteArray out = python.readAllStandardOutput();
    if (python.exitCode() != 0)
        ADD_FAILURE() << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(out).object();
}
