#pragma once

#include "import/addrmanager.h"

#include <QString>

#include <array>

// The rules of the dialog `frmSearchOptions` ("Email Address Search
// Options"), callable without a click: how the driver's current source file
// is searched. It works on the driver's current file and its nine option
// values; OK stores the choice in the file's record, the close box stores
// nothing.
class SearchOptionsController
{
  public:
    enum Option { None, Predefined, UserDefined, All };
    enum Header { From, To, CC, BCC };
    static constexpr int HeaderCount = 4;

    // Loading: without a current source file the user is told, `aborted`
    // becomes 1 and the dialog is closed. A text file can only be searched
    // for all addresses.
    explicit SearchOptionsController(AddrManager &driver);

    qint16 aborted = 0;

    void SetDefaults();
    void RememberOptions();
    void EnableChk();

    // The option buttons; choosing one runs its handler.
    void choose(Option option);
    void setHeaderChecked(Header header, bool checked);
    void setLookAfterText(const QString &text) { m_lookAfterText = text; }
    // Stores the choice in the current file and the driver; the dialog closes.
    void cmdOK_Click();

    Option chosen() const { return m_chosen; }
    bool optionEnabled(Option option) const { return option == All || m_choiceOpen; }
    bool headerChecked(Header header) const { return m_headerChecked.at(size_t(header)); }
    bool headersEnabled() const { return m_headersEnabled; }
    QString lookAfterText() const { return m_lookAfterText; }
    bool lookAfterEnabled() const { return m_lookAfterEnabled; }
    bool closed() const { return m_closed; }

  private:
    void clearHeaders();
    void setAllHeaders(bool checked);

    AddrManager &m_driver;
    SearchOptionValues m_values;
    Option m_chosen = None;
    bool m_choiceOpen = true; // the header and text options may be chosen
    std::array<bool, HeaderCount> m_headerChecked{};
    bool m_headersEnabled = true;
    QString m_lookAfterText;
    bool m_lookAfterEnabled = false;
    bool m_closed = false;
};
