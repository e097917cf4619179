// The address readers on hostile text: each shape repeated to 16 KB and on
// to 64 times that (1 MB), read as a field (fieldMailboxes), as a list cell
// (mailboxAddress) and by the From box's check (holdsAddress). A reader
// that grows with the square of its input shows as seconds per megabyte
// rising with the size; each should stay under 0.1 s per MB.
#include "common/addressfield.h"
#include "common/generalprocedures.h"

#include "benchtimer.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

struct Shape
{
    const char *name;
    QString unit;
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

} // namespace

int main()
{
    const Shape shapes[] = {
        {"<@a.test>,", QStringLiteral("<@a.test>,")},
        {"<@a.test,", QStringLiteral("<@a.test,")},
        {"@", QStringLiteral("@")},
        {"a@a ", QStringLiteral("a@a ")},
        {"a@x.test\\,", QStringLiteral("a@x.test\\,")},
        {"\"a", QStringLiteral("\"a")},
        {"\"a\" ", QStringLiteral("\"a\" ")},
        {"(a", QStringLiteral("(a")},
        {"(a) ", QStringLiteral("(a) ")},
        {"<", QStringLiteral("<")},
        {"<a", QStringLiteral("<a")},
        {"<a>", QStringLiteral("<a>")},
        {"a@(", QStringLiteral("a@(")},
        {"@a:", QStringLiteral("@a:")},
        {"Ann <a@x.test> ", QStringLiteral("Ann <a@x.test> ")},
        {"a@x.test, ", QStringLiteral("a@x.test, ")},
    };
    volatile qsizetype sink = 0;
    const Reader readers[] = {
        {"field", [&](const QString &text) { sink = sink + fieldMailboxes(text).size(); }},
        {"cell", [&](const QString &text) { sink = sink + mailboxAddress(text).size(); }},
        {"From box", [&](const QString &text) { sink = sink + (holdsAddress(text) ? 1 : 0); }},
    };
    constexpr qsizetype base = 16 * 1024;
    double worst = 0;
    std::printf("%-18s %-9s %8s %10s %10s\n", "shape", "reader", "size", "ms", "s/MB");
    for (const Shape &shape : shapes) {
        for (const Reader &reader : readers) {
            for (int times = 1; times <= 64; times *= 4) {
                const qsizetype size = base * times;
                const QString text = shape.unit.repeated(size / shape.unit.size() + 1).left(size);
                const double s = seconds([&] { reader.read(text); });
                const double perMb = s / (double(size) / (1024 * 1024));
                worst = std::max(worst, perMb);
                std::printf("%-18s %-9s %7lldK %10.1f %10.3f\n", shape.name, reader.name, qlonglong(size / 1024),
                            s * 1000, perMb);
            }
        }
    }
    std::printf("worst: %.3f s per MB (%s)\n", worst, worst <= 0.1 ? "within 0.1" : "OVER 0.1");
    return worst <= 0.1 ? 0 : 1;
}
