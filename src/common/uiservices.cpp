/*
 * Queries over the loaded windows, the opening of web addresses in the browser, and the routing
 * into Errors.log of prompts answered at the program's end.
 */
#include "common/uiservices.h"

#include "common/errorlog.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

int CountFormInstances(const QString &name)
{
    // The need for a Tag is decided once, by name; for every other name each loaded window counts.
    const bool needsTag = name == QLatin1String(FormNames::List) || name == QLatin1String(FormNames::Message);
    int count = 0;
    for (const QWidget *w : Forms::named(name))
        if (!needsTag || !Forms::tag(w).isEmpty())
            ++count;
    return count;
}

bool IsFormVisible(const QString &name)
{
    for (const QWidget *w : Forms::named(name))
        if (w->isVisible())
            return true;
    return false;
}

void BrowseURL(QString &address, QWidget *owner)
{
    const QString scheme = address.left(8).toLower();
    if (!scheme.startsWith(QLatin1String("http://")) && scheme != QLatin1String("https://"))
        address.prepend(QStringLiteral("http://"));
    const QUrl url(address, QUrl::StrictMode);
    // An address that fails strict parsing or has no host is not opened, and neither is an openUrl
    // that fails. Each of these falls through to the message box.
    const bool web = url.isValid() && !url.host().isEmpty() &&
                     (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
    if (web && QDesktopServices::openUrl(url))
        return;
    MsgBox(QStringLiteral("Plenvox is unable to go to: \r\n") + address +
               QStringLiteral("\r\nBecause it cannot find your browser."),
           vbInformation + vbOKOnly, {}, owner);
}

void logPromptsAnsweredForTheEnd()
{
    // Each such prompt is logged under the name "ask in prompt" with number 0 and the text the
    // callback receives.
    setEndAnswerLog([](const QString &said) { LogError(QStringLiteral("ask in prompt"), 0, said); });
}
