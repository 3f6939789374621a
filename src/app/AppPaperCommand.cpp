// "用紙の設定(&U)...": another paper for the open layout. The designs go over
// label by label, scaled to the new labels when the user asks; before
// anything changes the user hears how many designed labels the new sheet has
// no place for, since the change cannot be undone; afterwards, which codes
// the new labels cannot hold readable.
#include "app/VeskPrintApp.h"

#include "codeparts/LbBarcodeParts.h"
#include "codeparts/LbCustomerBarParts.h"
#include "codeparts/LbFrameParts.h"
#include "codeparts/LbFrameQRcodeParts.h"
#include "codeparts/LbQRcodeParts.h"
#include "document/VeskDoc.h"
#include "platform/Messages.h"
#include "sheets/dialogs/AskPaperChangeDlg.h"
#include "view/VeskView.h"

#include <QDir>

namespace {

// The warning of a paper change that left codes that will not read: each
// named with its label and why.
QString UnreadableCodesText(const std::vector<CVeskDoc::UnreadableCode> &codes)
{
    QString text = QStringLiteral("新しい用紙のラベルでは、次のコードが読み取れなくなります。\n"
                                  "コードの位置か大きさを直してください。\n");
    constexpr size_t kListed = 10;
    for (size_t i = 0; i < codes.size() && i < kListed; ++i) {
        const CVeskDoc::UnreadableCode &c = codes[i];
        const CLbParts *part = c.part;
        QString kind = QStringLiteral("流し込みバーコード枠");
        if (auto *frame = dynamic_cast<const CLbFrameParts *>(part);
            frame && frame->m_nKind == CLbFrameParts::kCustomerBarcode)
            kind = QStringLiteral("流し込みカスタマバーコード枠");
        else if (dynamic_cast<const CLbQRcodeParts *>(part))
            kind = QStringLiteral("QRコード");
        else if (dynamic_cast<const CLbFrameQRcodeParts *>(part))
            kind = QStringLiteral("流し込みQRコード枠");
        else if (dynamic_cast<const CLbCustomerBarParts *>(part))
            kind = QStringLiteral("カスタマバーコード");
        else if (dynamic_cast<const CLbBarcodeParts *>(part))
            kind = QStringLiteral("バーコード");
        text += QStringLiteral("\n%1 %2枚目のラベル: %3（%4）")
                    .arg(c.side ? QStringLiteral("表面") : QStringLiteral("裏面"))
                    .arg(c.page + 1)
                    .arg(kind)
                    .arg(c.reason == CodeTrouble::kOutside ? QStringLiteral("ラベルに収まりません")
                                                           : QStringLiteral("他のコードと重なります"));
    }
    if (codes.size() > kListed)
        text += QStringLiteral("\nほか%1件").arg(codes.size() - kListed);
    return text;
}

} // namespace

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
    const std::vector<CVeskDoc::UnreadableCode> unreadable =
        doc->ChangePaper(choice.chosen, choice.portrait, choice.sameLayout, scale);
    for (ui::View *v : doc->GetViews())
        if (auto *view = dynamic_cast<CVeskView *>(v))
            view->OnPaperChanged();
    SyncPrinterWithDocPaper(*doc);
    doc->UpdateAllViews(nullptr);
    // Codes the new labels cannot hold readable: the user hears which and
    // on which labels, once the new paper shows and before anything prints.
    if (!unreadable.empty())
        messageBox(UnreadableCodesText(unreadable), MB_OK | MB_ICONEXCLAMATION, DialogParent());
}
