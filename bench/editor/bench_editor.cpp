// Loads documents into the editor control's WYSIWYG pane and reads them back,
// for the fixture newsletter and a 1 MB message. Prints the time from setting
// DocumentHTML to DocumentComplete, to the page's answer to the next call
// (it lays the document out first), the time to read DocumentHTML back
// from the laid-out document, and the time from a key typed into it to the
// page's next answer (what a key costs the page, the document it tells the
// control as it changes included).
//
//   bench_editor [rounds]     (default: 5; the median and the slowest round print)

#include "editor/dhtmledit.h"
#include "support/headless.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// Paragraphs of mail text with some markup, to about one megabyte.
QString megabyteMessage()
{
    QString html = QStringLiteral("<html><head><style>p.item { margin: 4px 0 }</style></head><body>");
    for (int i = 0; html.size() < 1024 * 1024; ++i)
        html += QStringLiteral("<p class=\"item\">Item %1: <b>spring</b> seeds, <a href=\"https://example.org/%1\">"
                               "order</a> &amp; collect at the shed.</p>\n")
                    .arg(i);
    return html + QStringLiteral("</body></html>");
}

struct Timing
{
    double median;
    double slowest;
};

Timing summary(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.back()};
}

void measure(DHTMLEdit &pane, const char *label, const QString &html, int rounds)
{
    std::vector<double> loads, layouts, reads, keys;
    qsizetype readSize = 0;
    for (int round = 0; round < rounds; ++round) {
        QSignalSpy complete(&pane, &DHTMLEdit::DocumentComplete);
        QElapsedTimer clock;
        clock.start();
        pane.setDocumentHTML(html);
        if (complete.isEmpty() && !complete.wait(30000))
            qFatal("%s: no DocumentComplete", label);
        loads.push_back(clock.nsecsElapsed() / 1e6);
        pane.runScript(QStringLiteral("return true;"));
        layouts.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        readSize = pane.DocumentHTML().size();
        reads.push_back(clock.nsecsElapsed() / 1e6);
        pane.focusProxy()->setFocus();
        clock.restart();
        QTest::keyClick(pane.focusProxy(), Qt::Key_X);
        pane.runScript(QStringLiteral("return true;"));
        keys.push_back(clock.nsecsElapsed() / 1e6);
    }
    const Timing load = summary(loads), layout = summary(layouts), read = summary(reads), key = summary(keys);
    std::printf("%s, %lld characters (%lld read back); median and slowest of %d rounds:\n", label,
                static_cast<long long>(html.size()), static_cast<long long>(readSize), rounds);
    std::printf("  to DocumentComplete %8.1f ms %8.1f ms\n", load.median, load.slowest);
    std::printf("  to laid out         %8.1f ms %8.1f ms\n", layout.median, layout.slowest);
    std::printf("  DocumentHTML        %8.1f ms %8.1f ms\n", read.median, read.slowest);
    std::printf("  a key typed         %8.1f ms %8.1f ms\n", key.median, key.slowest);
}

} // namespace

int main(int argc, char **argv)
{
    useHeadlessDefaults();
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    // The newsletter's pictures lie in the program folder, as a user's would.
    QTemporaryDir home;
    qputenv("PLENVOX_HOME", home.path().toUtf8());
    QDir(home.path()).mkpath(QStringLiteral("images"));
    for (const char *name : {"logo.png", "seeds.png"}) {
        QFile picture(home.filePath(QStringLiteral("images/") + QLatin1String(name)));
        picture.open(QIODevice::WriteOnly);
        picture.write(readFile(QStringLiteral(PLENVOX_FIXTURES "/editor/images/") + QLatin1String(name)));
    }
    const QString newsletter = QString::fromUtf8(readFile(QStringLiteral(PLENVOX_FIXTURES "/editor/newsletter.html")));

    QElapsedTimer start;
    start.start();
    DHTMLEdit pane;
    pane.resize(800, 600);
    pane.show();
    QSignalSpy first(&pane, &DHTMLEdit::DocumentComplete);
    pane.setDocumentHTML(QString());
    if (!first.wait(30000))
        qFatal("the pane never opened");
    std::printf("engine start to the first DocumentComplete: %.1f ms\n", start.nsecsElapsed() / 1e6);

    measure(pane, "fixture newsletter", newsletter, rounds);
    measure(pane, "1 MB message", megabyteMessage(), rounds);
    return 0;
}
