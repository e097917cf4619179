// The address readers on hostile text: each shape at 16 KB and on to 1024
// times that (16 MB), read as a field (fieldMailboxes), as a list cell
// (mailboxAddress), as the reason a cell is refused (mailboxRefusal) and by
// the From box's check (holdsAddress). Each line gives the seconds per
// megabyte and their growth from the size before, four times smaller: a
// reader linear in its input stays near 1, one that grows with the square
// of its input shows near 4. Each should stay under 0.1 s per MB and grow
// less than 2 from size to size; a run over 10 s ends its reader's shape.
// Shapes named as arguments are read alone ("<<a@x.test>>" "\"a\"").
//
// Every size is timed on memory the process already holds (see
// keepFreedMemory): the figures compare the readers, not the machine's cost
// of handing out fresh pages.
#include "common/addressfield.h"
#include "common/generalprocedures.h"

#include "benchtimer.h"

#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>

namespace {

struct Shape
{
    const char *name;
    std::function<QString(qsizetype size)> make;
};

struct Reader
{
    const char *name;
    std::function<void(const QString &)> read;
};

double seconds(const std::function<void()> &work)
{
    return bestNanoseconds(work) / 1e9;
}

Shape repeated(const char *unit)
{
    const QString text = QString::fromUtf8(unit);
    return {unit, [text](qsizetype size) { return text.repeated(size / text.size() + 1).left(size); }};
}

// An address inside as many pairs of brackets as the size holds.
Shape nested(const char *name, QChar open, QChar close, const QString &inside)
{
    return {name, [=](qsizetype size) {
                const qsizetype depth = std::max<qsizetype>(1, (size - inside.size()) / 2);
                QString text(depth, open);
                text += inside;
                text.append(QString(depth, close));
                return text;
            }};
}

// Left to itself glibc maps every block of 32 MB or more afresh and gives it
// back when freed, and gives back the top of its heap; only the largest sizes
// would then pay the first touch of each page, on a virtual machine several
// times a warm pass over it, and show a growth of time per MB that is the
// machine's, not the reader's. Blocks come from the heap at every size and
// what a run frees stays for the next.
void keepFreedMemory()
{
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
}

constexpr qsizetype Base = 16 * 1024;
constexpr int LargestTimes = 1024; // 16 MB
constexpr double RunLimitSeconds = 10;
constexpr double MostPerMb = 0.1;
constexpr double MostGrowth = 2;

} // namespace

// Shapes may be named as arguments to read only those.
int main(int argc, char **argv)
{
    keepFreedMemory();
    const Shape shapes[] = {
        repeated("<@a.test>,"),
        repeated("<@a.test,"),
        repeated("@"),
        repeated("a@a "),
        repeated("a@x.test\\,"),
        repeated("\"a"),
        repeated("\"a\" "),
        repeated("(a"),
        repeated("(a) "),
        repeated("<"),
        repeated("<a"),
        repeated("<a>"),
        repeated("a@("),
        repeated("@a:"),
        repeated("Ann <a@x.test> "),
        repeated("a@x.test, "),
        repeated("aa>@r.test (Ann) "),
        repeated("[john]@x.test "),
        repeated("SMTP:a@x.test;"),
        nested("<<a@x.test>>", u'<', u'>', QStringLiteral("a@x.test")),
        nested("<<mailto:a@x.test>>", u'<', u'>', QStringLiteral("mailto:a@x.test")),
        nested("((a@x.test))", u'(', u')', QStringLiteral("a@x.test")),
    };
    volatile qsizetype sink = 0;
    const Reader readers[] = {
        {"field", [&](const QString &text) { sink = sink + fieldMailboxes(text).size(); }},
        {"cell", [&](const QString &text) { sink = sink + mailboxAddress(text).size(); }},
        {"refusal", [&](const QString &text) { sink = sink + mailboxRefusal(text).size(); }},
        {"From box", [&](const QString &text) { sink = sink + (holdsAddress(text) ? 1 : 0); }},
    };
    double worst = 0;
    double worstGrowth = 0;
    int stopped = 0;
    std::printf("%-22s %-9s %8s %10s %10s %8s\n", "shape", "reader", "size", "ms", "s/MB", "growth");
    QStringList chosen;
    for (int i = 1; i < argc; ++i)
        chosen << QString::fromLocal8Bit(argv[i]);
    for (const Shape &shape : shapes) {
        if (!chosen.isEmpty() && !chosen.contains(QString::fromUtf8(shape.name)))
            continue;
        for (const Reader &reader : readers) {
            double before = 0;
            double beforeSeconds = 0;
            for (int times = 1; times <= LargestTimes; times *= 4) {
                const qsizetype size = Base * times;
                const QString text = shape.make(size);
                const double s = seconds([&] { reader.read(text); });
                const double perMb = s / (double(size) / (1024 * 1024));
                worst = std::max(worst, perMb);
                // A run shorter than a millisecond is too short to compare.
                const double growth = beforeSeconds * 1000 >= 1 ? perMb / before : 0;
                worstGrowth = std::max(worstGrowth, growth);
                std::printf("%-22s %-9s %7lldK %10.1f %10.4f %8s\n", shape.name, reader.name, qlonglong(size / 1024),
                            s * 1000, perMb, growth > 0 ? qPrintable(QString::number(growth, 'f', 2)) : "");
                before = perMb;
                beforeSeconds = s;
                if (s > RunLimitSeconds && times < LargestTimes) {
                    ++stopped;
                    std::printf("%-22s %-9s stopped: over %.0f s at %lldK\n", shape.name, reader.name, RunLimitSeconds,
                                qlonglong(size / 1024));
                    break;
                }
            }
        }
    }
    const bool within = worst <= MostPerMb && worstGrowth < MostGrowth && stopped == 0;
    std::printf("worst: %.4f s per MB; largest growth of s/MB from one size to the next: %.2f; stopped: %d (%s)\n",
                worst, worstGrowth, stopped, within ? "within" : "OVER");
    return within ? 0 : 1;
}
