#include "platform/ui/forms.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<QWidget> window(const char *name)
{
    auto w = std::make_unique<QWidget>();
    w->setObjectName(name);
    Forms::load(w.get());
    return w;
}

TEST(Forms, KeepsLoadOrderAndDropsUnloadedOrDestroyedWindows)
{
    auto a = window("frmList");
    auto b = window("frmMessageEdit");
    auto c = window("frmList");
    Forms::load(a.get()); // loading twice keeps one entry
    EXPECT_EQ(Forms::loaded(), (QList<QWidget *>{a.get(), b.get(), c.get()}));
    EXPECT_EQ(Forms::named("frmList"), (QList<QWidget *>{a.get(), c.get()}));
    EXPECT_TRUE(Forms::named("frmlist").isEmpty());

    b.reset();
    EXPECT_EQ(Forms::loaded(), (QList<QWidget *>{a.get(), c.get()}));
    Forms::unload(a.get());
    EXPECT_EQ(Forms::loaded(), QList<QWidget *>{c.get()});
    Forms::unload(c.get());
}

TEST(Forms, TagIsATextOnTheWindow)
{
    QWidget w;
    EXPECT_EQ(Forms::tag(&w), QString());
    Forms::setTag(&w, "/lists/a.mdb");
    EXPECT_EQ(Forms::tag(&w), QStringLiteral("/lists/a.mdb"));
    EXPECT_EQ(Forms::tag(nullptr), QString());
}

} // namespace
