/*
 * Keeps the list bar's item order in section Listbar, one backslash-joined value per group, and
 * reaches the bar only through ListbarLayout. Reading splits each value, replays it through
 * setItemPosition and openGroup, and reports any VbError in a message box.
 */
#include "shell/listbarorder.h"

#include "shell/settingsfile.h"

#include "platform/ui/prompt.h"
#include "platform/vberror.h"

namespace {

const QString kSection = QStringLiteral("Listbar");
const QChar kSeparator = QLatin1Char('\\');
constexpr int kGroups = 3;

QString orderKey(int group)
{
    return QStringLiteral("Order%1").arg(group);
}

QString groupValue(const ListbarLayout &listbar, const QString &groupKey)
{
    QString value = groupKey;
    for (const QString &item : listbar.itemKeys(groupKey))
        value += kSeparator + item;
    return value;
}

} // namespace

QStringList listbarOrderValues(const ListbarLayout &listbar)
{
    const QString open = listbar.openGroupKey();
    // The open group is put first, so Order0 both names the group to reopen and holds that group's
    // order.
    QStringList values{groupValue(listbar, open)};
    for (const QString &group : listbar.groupKeys())
        if (group != open)
            values.append(groupValue(listbar, group));
    return values;
}

void WriteListbarPositions(const ListbarLayout &listbar, SettingsFile &settings)
{
    const QStringList values = listbarOrderValues(listbar);
    // Only the first three values are written, matching the three keys that reading looks for.
    for (int g = 0; g < values.size() && g < kGroups; ++g)
        settings.SaveSetting(kSection, orderKey(g), values.at(g));
}

void ReadListbarPositions(ListbarLayout &listbar, const SettingsFile &settings)
{
    try {
        QString first;
        for (int g = 0; g < kGroups; ++g) {
            const QString value = settings.GetSetting(kSection, orderKey(g), QString());
            if (value.isEmpty())
                return;
            const QStringList fields = value.split(kSeparator);
            if (g == 0)
                first = fields.first();
            // Field 0 is the group key; for A\x\y, x is moved to position 1 and y to position 2.
            for (int i = 1; i < fields.size(); ++i)
                listbar.setItemPosition(fields.first(), fields.at(i), i);
        }
        listbar.openGroup(first);
    } catch (const VbError &error) {
        MsgBox(QStringLiteral("Error %1 in ReadListbarPositions: \n%2").arg(error.number()).arg(error.description()),
               vbOKOnly);
    }
}
