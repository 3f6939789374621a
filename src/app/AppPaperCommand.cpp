// "用紙の設定(&U)...": another paper for the open layout. The designs go over
// label by label, scaled to the new labels when the user asks; before
// anything changes the user hears how many designed labels the new sheet has
// no place for, since the change cannot be undone.
#include "app/VeskPrintApp.h"

#include "document/VeskDoc.h"
#include "platform/Messages.h"
#include "sheets/dialogs/AskPaperChangeDlg.h"
#include "view/VeskView.h"

#include <QDir>

void CVeskPrintApp::OnPaperSetup()
{
    CVeskDoc *doc = ActiveLayoutDocument();
    if (!doc)
        return;
    PaperChoice choice;
    if (!ChoosePaper(doc, false, choice))
        return;
    m_pCurrentDoc = doc;
    bool scale = false;
    const bool hasParts = doc->HasAnyParts();
    const bool go = paperChangeQuestionHook ? paperChangeQuestionHook(hasParts, scale)
                                            : AskPaperChange(hasParts, scale, DialogParent());
    if (!go)
        return;
    if (const int lost = doc->LabelsLostByPaperChange(choice.chosen, choice.portrait, choice.sameLayout); lost > 0) {
        const QString text =
            QStringLiteral("新しい用紙にはラベルが足りないため、デザインのある%1枚のラベルが削除されます。\n"
                           "用紙の変更は元に戻せません。よろしいですか？")
                .arg(lost);
        if (messageBox(text, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, DialogParent()) != IDYES)
            return;
    }
    RememberPaperChoice(choice);
    doc->ChangePaper(choice.chosen, choice.portrait, choice.sameLayout, scale);
    for (ui::View *v : doc->GetViews())
        if (auto *view = dynamic_cast<CVeskView *>(v))
            view->OnPaperChanged();
    SyncPrinterWithDocPaper(*doc);
    doc->UpdateAllViews(nullptr);
}
