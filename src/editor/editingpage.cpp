#include "editor/editingpage.h"

#include <QCoreApplication>
#include <QFile>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace {

QString resourceText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing resource %s", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

// The web channel's client and our own half of the pane, in the isolated
// world the page's markup never sees.
QWebEngineScript editingWorldScript()
{
    QWebEngineScript script;
    script.setName(QStringLiteral("quillpad"));
    script.setSourceCode(resourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + QLatin1Char('\n') +
                         resourceText(QStringLiteral(":/quillpad/dhtmledit.js")));
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(false);
    return script;
}

} // namespace

QWebEngineProfile *editingProfile()
{
    static QWebEngineProfile *profile = [] {
        // No storage name: off the record, so no cache or cookies of a
        // message's pictures are kept on disk.
        auto *p = new QWebEngineProfile(QCoreApplication::instance());
        p->scripts()->insert(editingWorldScript());
        return p;
    }();
    return profile;
}

EditingPage::EditingPage(QObject *parent)
    : QWebEnginePage(editingProfile(), parent)
{
    QWebEngineSettings *s = settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false); // the message's scripts; ours run apart
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, true);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true); // pictures on the web show
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
}

bool EditingPage::acceptNavigationRequest(const QUrl &, NavigationType, bool isMainFrame)
{
    if (!isMainFrame || m_opened)
        return false;
    m_opened = true;
    return true;
}

EditingState EditingState::fromFacts(const QVariantMap &facts)
{
    EditingState s;
    s.sequence = facts.value(QStringLiteral("sequence")).toLongLong();
    s.editable = facts.value(QStringLiteral("editable")).toBool();
    s.type = facts.value(QStringLiteral("type"), s.type).toString();
    s.text = facts.value(QStringLiteral("text")).toString();
    s.bold = facts.value(QStringLiteral("bold")).toInt();
    s.italic = facts.value(QStringLiteral("italic")).toInt();
    s.underline = facts.value(QStringLiteral("underline")).toInt();
    s.aligns = facts.value(QStringLiteral("aligns")).toStringList();
    s.lists = facts.value(QStringLiteral("lists")).toStringList();
    s.blocks = facts.value(QStringLiteral("blocks")).toStringList();
    s.indented = facts.value(QStringLiteral("indented")).toBool();
    for (const QVariant &size : facts.value(QStringLiteral("sizes")).toList())
        s.fontSizes.append(size.toDouble());
    s.cells = facts.value(QStringLiteral("cells")).toInt();
    s.canUndo = facts.value(QStringLiteral("canUndo")).toBool();
    s.canRedo = facts.value(QStringLiteral("canRedo")).toBool();
    s.href = facts.value(QStringLiteral("href")).toString();
    return s;
}
