#include "quillpadtestutil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void selectText(DHTMLEdit *editor, const QString &text)
{
    const QTextCursor found = editor->document()->find(text);
    ASSERT_FALSE(found.isNull()) << text.toStdString();
    editor->setTextCursor(found);
}

void selectRange(DHTMLEdit *editor, int from, int to)
{
    QTextCursor cursor(editor->document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
}

QString writeGif(const TestHome &home, const QString &relative)
{
    home.write(relative, QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw=="));
    return home.file(relative);
}

void caretIn(DHTMLEdit *editor, const QString &text)
{
    QTextCursor found = editor->document()->find(text);
    ASSERT_FALSE(found.isNull()) << text.toStdString();
    found.setPosition(found.selectionStart() + 1);
    editor->setTextCursor(found);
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
    settle();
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
