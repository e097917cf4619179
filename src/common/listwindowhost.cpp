#include "common/listwindowhost.h"

#include "platform/ui/forms.h"

#include <QWidget>

namespace {

// The host when the program has set none: no windows, nothing shown; the
// criteria builder answers as if cancelled.
class NoWindowsHost : public ListEngineHost
{
  public:
    bool mailingWizardOpen() const override { return false; }
    void setMailingWizardListPath(const QString &) override {}
    void showList(QString &path) override { path.clear(); }
    QWidget *activeForm() override { return nullptr; }
    QList<MessageWindow *> OpenMessageWindows() override { return {}; }
    ListWindow *newListWindow() override { return nullptr; }
    ImportWizard *importWizard() override { return nullptr; }
    AskBox *askBox() override { return nullptr; }
    ProfileWizard *profileWizard() override { return nullptr; }
    QString ShowSQLDialog(const QString &, bool, const QString &, const QString &strInitSQL) override
    {
        return strInitSQL;
    }
    void UpdateListInPVDisplay(const QString &) override {}
    void ReturnValueGoNextPage(const QString &, const QString &, int) override {}
};

ListEngineHost *g_host = nullptr;

} // namespace

void setListEngineHost(ListEngineHost *host)
{
    g_host = host;
}

ListEngineHost &listEngineHost()
{
    static NoWindowsHost none;
    return g_host ? *g_host : none;
}

ListWindow *asListWindow(QWidget *window)
{
    return dynamic_cast<ListWindow *>(window);
}

void unloadWindow(QWidget *window)
{
    if (window && window->close()) {
        Forms::unload(window);
        window->deleteLater();
    }
}
