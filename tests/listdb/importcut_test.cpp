#include "listdb/importengine.h"

#include "icucharacters.h"

#include <gtest/gtest.h>

// The import keeps a value's first 255 characters where ICU ends the 255th,
// in texts of the scripts another splitter reads otherwise, and a value of
// 255 characters or fewer whole.
TEST(ImportCut, KeepsTheFirst255CharactersAsIcuSplitsThem)
{
    int differ = 0;
    for (const QString &text : mixedScriptTexts(300, 400, 6)) {
        const QList<qsizetype> ends = icuCharacterEnds(text);
        const qsizetype expected = ends.size() > ImportTextSize ? ends.at(ImportTextSize - 1) : text.size();
        const ImportKeptText kept = importKeptText(text);
        differ += kept.length != expected;
        EXPECT_EQ(kept.cut, ends.size() > ImportTextSize ? ImportKeptText::Cut::ToWidth : ImportKeptText::Cut::None);
    }
    EXPECT_EQ(differ, 0);
}
