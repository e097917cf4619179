#include "quillpadtestutil.h"

#include "platform/timescale.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

QString quoted(const QString &text)
{
    const QString array = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
    return array.mid(1, array.size() - 2);
}

// A function that finds a position counted in the body's text: the text
// node and the offset in it of character `offset` of the first `text`.
const QString kLocate = QStringLiteral(R"(
    const locate = (text, offset) => {
        const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
        const nodes = [];
        let all = '';
        for (let n = walker.nextNode(); n; n = walker.nextNode()) {
            nodes.push([n, all.length]);
            all += n.data;
        }
        const at = all.indexOf(text);
        if (at < 0)
            return null;
        const position = at + (offset < 0 ? text.length : offset);
        for (const [n, start] of nodes) {
            if (position >= start && position < start + n.data.length)
                return [n, position - start];
        }
        const [last, start] = nodes[nodes.length - 1];
        return [last, position - start];
    };
    const select = (from, to) => {
        const range = document.createRange();
        range.setStart(from[0], from[1]);
        range.setEnd(to[0], to[1]);
        document.getSelection().removeAllRanges();
        document.getSelection().addRange(range);
        return true;
    };
)");

void selectBetween(DHTMLEdit *editor, const QString &first, int from, const QString &last, int to)
{
    const QVariant found = editor->runScript(kLocate + QStringLiteral("const a = locate(%1, %2), b = locate(%3, %4);"
                                                                      "return a && b ? select(a, b) : false;")
                                                           .arg(quoted(first))
                                                           .arg(from)
                                                           .arg(quoted(last))
                                                           .arg(to));
    ASSERT_TRUE(found.toBool()) << first.toStdString() << " .. " << last.toStdString();
}

} // namespace

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void waitForFirstDocument(ctlQuillpad &pad)
{
    QSignalSpy complete(pad.htmlEditor(), &DHTMLEdit::DocumentComplete);
    ASSERT_TRUE(complete.wait(30000)) << "the pane never loaded its first document";
    settle();
}

void selectText(DHTMLEdit *editor, const QString &text)
{
    selectBetween(editor, text, 0, text, -1);
}

void selectFromTo(DHTMLEdit *editor, const QString &first, const QString &last)
{
    selectBetween(editor, first, 0, last, -1);
}

void caretIn(DHTMLEdit *editor, const QString &text)
{
    selectBetween(editor, text, 1, text, 1);
}

void selectElement(DHTMLEdit *editor, const QString &selector)
{
    const QVariant found = editor->runScript(
        QStringLiteral("const e = document.querySelector(%1); if (!e) return false;"
                       "const range = document.createRange(); range.selectNode(e);"
                       "document.getSelection().removeAllRanges(); document.getSelection().addRange(range);"
                       "return true;")
            .arg(quoted(selector)));
    ASSERT_TRUE(found.toBool()) << selector.toStdString();
}

void caretInCell(DHTMLEdit *editor, int row, int column)
{
    const QVariant found = editor->runScript(
        QStringLiteral("const t = document.querySelector('table'); const c = t && t.rows[%1] && t.rows[%1].cells[%2];"
                       "if (!c) return false; document.getSelection().collapse(c, 0); return true;")
            .arg(row)
            .arg(column));
    ASSERT_TRUE(found.toBool()) << row << "," << column;
}

QString styleOf(DHTMLEdit *editor, const QString &text, const QString &property)
{
    return editor
        ->runScript(kLocate + QStringLiteral("const at = locate(%1, 1); if (!at) return 'not found';"
                                             "return getComputedStyle(at[0].parentElement).getPropertyValue(%2);")
                                  .arg(quoted(text), quoted(property)))
        .toString();
}

bool hasFormat(DHTMLEdit *editor, const QString &text, const QString &format)
{
    if (format == QLatin1String("bold"))
        return styleOf(editor, text, QStringLiteral("font-weight")).toInt() >= 600;
    if (format == QLatin1String("italic"))
        return styleOf(editor, text, QStringLiteral("font-style")) == QLatin1String("italic");
    // Underlines are drawn from any element around the text.
    return editor
        ->runScript(kLocate + QStringLiteral("const at = locate(%1, 1);"
                                             "for (let e = at[0].parentElement; e; e = e.parentElement)"
                                             "  if (getComputedStyle(e).textDecorationLine.includes('underline'))"
                                             "    return true;"
                                             "return false;")
                                  .arg(quoted(text)))
        .toBool();
}

QVariant pageValue(DHTMLEdit *editor, const QString &expression)
{
    return editor->runScript(QStringLiteral("return (") + expression + QStringLiteral(");"));
}

bool picturesLoaded(DHTMLEdit *editor)
{
    const QString complete = QStringLiteral("Array.from(document.images).every(i => i.complete)");
    waitUntil([&] { return pageValue(editor, complete).toBool(); }, 60000);
    return pageValue(editor, QStringLiteral("Array.from(document.images).every(i => i.complete && i.naturalWidth > 0)"))
        .toBool();
}

QString writeGif(const TestHome &home, const QString &relative)
{
    home.write(relative, QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw=="));
    return home.file(relative);
}

WindowDriver &WindowDriver::drive(const std::function<void(QWidget *)> &driver)
{
    m_drivers.push_back(driver);
    return *this;
}

PromptAnswer WindowDriver::answer(const PromptRequest &request)
{
    if (request.kind != PromptKind::Window || m_drivers.empty() || !request.showWindow)
        return ScriptedPrompts::answer(request);
    const std::function<void(QWidget *)> driver = m_drivers.front();
    m_drivers.pop_front();
    QTimer::singleShot(0, [driver] { driver(QApplication::activeModalWidget()); });
    return request.showWindow();
}

void QuillpadTest::SetUp()
{
    pad = std::make_unique<ctlQuillpad>();
    pad->resize(600, 400);
    pad->show();
    waitForFirstDocument(*pad);
}

void QuillpadTest::load(const QString &html)
{
    pad->setHTML_Content(html);
    settle();
}

void clickButton(QWidget *window, const QString &name)
{
    ASSERT_TRUE(window) << "no modal window up";
    auto *button = window->findChild<QAbstractButton *>(name);
    ASSERT_TRUE(button) << name.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}
