/*
 * Checks the prompt shown when a mailing's start is refused because of files. For each of four
 * notice kinds, a notice carrying two paths is shown. The test then checks the prompt's whole text
 * layout, its title and its style.
 */
#include "mailings/engineprompts.h"

#include "engine/enginenotice.h"
#include "support/scriptedprompts.h"

#include <gtest/gtest.h>

// A start refused for files of the message, or for the file of the run's
// record, names them one to a line between what is wrong and what to do,
// under a title of its own.
TEST(EnginePrompts, FilesThatRefuseTheStartAreNamedBetweenTheFaultAndTheRemedy)
{
    const struct
    {
        EngineNotice::Kind kind;
        const char *fault;
        const char *remedy;
        const char *title;
    } cases[] = {
        {EngineNotice::FilesMissing, "These files of its message are missing or cannot be read:",
         "Please attach them again, or remove them from the message, before sending.", "Files Missing"},
        {EngineNotice::PicturesNotPictures, "These pictures of its message are not picture files:",
         "Please choose the pictures again, or remove them from the message, before sending.", "Not Pictures"},
        {EngineNotice::FilesNotRegular,
         "These files of its message are folders, devices or pipes, not files that can be sent:",
         "Please choose the files again, or remove them from the message, before sending.", "Not Files"},
        {EngineNotice::RunNotKept,
         "Its run cannot be recorded: the file that keeps it until it is on the mailing's row cannot be made.",
         "Please make room on the disk, or make that folder one Plenvox can write, before sending.",
         "Run Not Recorded"},
    };
    for (const auto &c : cases) {
        // A fresh ScriptedPrompts for each case, so asked() holds only this case's prompt.
        ScriptedPrompts prompts;
        // Scripts the OK answer, which matches the OK-only style checked below.
        prompts.button(vbOK);
        // The paths arrive as one CRLF-joined string and must appear unchanged, one to a line.
        showEngineNotice({c.kind, QStringLiteral("/a/one.png\r\n/a/two.txt")});
        // ASSERT rather than EXPECT, so constFirst is never read from an empty list; the title
        // labels which case failed.
        ASSERT_EQ(prompts.asked().size(), 1) << c.title;
        const PromptRequest &asked = prompts.asked().constFirst();
        // The text is "This mailing cannot be sent." with two spaces after it, then the fault, a
        // blank line, the paths, another blank line, and then the remedy.
        EXPECT_EQ(asked.text, QStringLiteral("This mailing cannot be sent.  ") + c.fault +
                                  "\r\n\r\n/a/one.png\r\n/a/two.txt\r\n\r\n" + c.remedy);
        EXPECT_EQ(asked.title, c.title);
        EXPECT_EQ(asked.style, vbExclamation | vbOKOnly) << c.title;
    }
}
