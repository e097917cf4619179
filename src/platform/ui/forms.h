#pragma once

#include <QList>
#include <QString>

class QWidget;

// Window names: a window's objectName, the name the loaded windows and the
// prompt seam know it by.
namespace FormNames {
inline constexpr auto List = "frmList";
inline constexpr auto Message = "frmMessageEdit";
inline constexpr auto Console = "frmPVCentral";
inline constexpr auto ActLogin = "frmActLogin";
inline constexpr auto ActivitySchedule = "frmActivitySchedule";
inline constexpr auto AddTable = "frmAddTable";
inline constexpr auto AdvancedSQLQuery = "frmAdvancedSQLQuery";
inline constexpr auto AskBox = "frmAskBox";
inline constexpr auto Background = "frmBackground";
inline constexpr auto Backup = "frmBackup";
inline constexpr auto Configuration = "frmConfiguration";
inline constexpr auto DBImportWiz = "frmDBImportWiz";
inline constexpr auto EmailWizard = "frmEmailWizard";
inline constexpr auto FileDisplay = "frmFileDisplay";
inline constexpr auto FindReplace = "frmFindReplace";
inline constexpr auto ListOperations = "frmListOperations";
inline constexpr auto LoadTemplate = "frmLoadTemplate";
inline constexpr auto ManageLists = "frmManageLists";
inline constexpr auto MessageFindReplace = "frmMessageFindReplace";
inline constexpr auto MessageGreeting = "frmMessageGreeting";
inline constexpr auto MessagePreview = "frmMessagePreview";
inline constexpr auto NewSelect = "frmNewSelect";
inline constexpr auto OpenDelete = "frmOpenDelete";
inline constexpr auto POPConfirmation = "frmPOPConfirmation";
inline constexpr auto POPWizard = "frmPOPWizard";
inline constexpr auto PVInputBox = "frmPVInputBox";
inline constexpr auto PVProfileWiz = "frmPVProfileWiz";
inline constexpr auto PVWalkWiz = "frmPVWalkWiz";
inline constexpr auto PlenvoxGroupOptions = "frmPlenvoxGroupOptions";
inline constexpr auto QueryUserReName = "frmQueryUserReName";
inline constexpr auto SQLQuery = "frmSQLQuery";
inline constexpr auto Scheduler = "frmScheduler";
inline constexpr auto SearchOptions = "frmSearchOptions";
inline constexpr auto SelectImage = "frmSelectImage";
inline constexpr auto SendAgainWarning = "frmSendAgainWarning";
inline constexpr auto SendErrorNoAddr = "frmSendErrorNoAddr";
inline constexpr auto SendMail = "frmSendMail";
inline constexpr auto SpellCheck = "frmSpellCheck";
inline constexpr auto SplashScreen2 = "frmSplashScreen2";
inline constexpr auto Status = "frmStatus";
inline constexpr auto TableView = "frmTableView";
// The console's caption, which also names its tool states.
inline constexpr auto ConsoleCaption = "Plenvox Central";
} // namespace FormNames

// The loaded windows, in place of VB's Forms collection. A window joins when
// it loads (Forms::load(this) in its constructor) and leaves when it is
// unloaded or destroyed. Its name is its objectName (the window's name, such
// as "frmList"); its Tag is a text it carries, as a VB form's Tag.
namespace Forms {

void load(QWidget *window);
void unload(QWidget *window);
// Every loaded window, in load order.
QList<QWidget *> loaded();
// The loaded windows of one name (case-sensitive), in load order.
QList<QWidget *> named(const QString &name);

QString tag(const QWidget *window);
void setTag(QWidget *window, const QString &tag);

} // namespace Forms
