#pragma once
// The palette editor ("パレットの編集"): the 144 cells, the red, green and
// blue read-outs of the selected one, and buttons to change it (the colour
// chooser), to go back to the factory palette, and to save and load palette
// files. Every change goes straight into the palette; whoever opens the
// editor decides whether Cancel takes it back.

#include "foundation/widgets/PaletteColors.h"
#include "platform/ui/Dialog.h"

#include <QColor>
#include <QRect>

#include <functional>

class QLineEdit;

class CPaletteConfigDlg : public ui::Dialog
{
public:
    CPaletteConfigDlg(PaletteColors &palette, QString userDataFolder, QWidget *parent = nullptr);

    int m_nCount = PaletteColors::kCount;
    int m_nIndex = 0;

    bool OnInitDialog() override;
    QRect GridRect() const { return m_rcGrid; }

    // A left click in the window: a cell becomes the selection.
    void ClickAt(QPoint p);
    // "変更(&E)" and a double click: the colour chooser for the selection.
    void OnChange();
    void OnDefault();
    void OnLoad();
    void OnSave();

    // Tests answer the colour chooser (true with a colour) and the file
    // dialogs (true with a path; open or save) instead of a person.
    std::function<bool(QColor &colour)> chooseColor;
    std::function<bool(bool open, QString &path)> choosePath;
    // Run before the dialog closes, by any button: false (the palette could
    // not be kept; it tells the user) leaves the dialog open.
    std::function<bool()> beforeClose;
    void done(int result) override;
    // Where the file dialogs start.
    const QString &UserDataFolder() const { return m_userData; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void ShowReadouts();
    // The file to load (open) or save into; false when none was chosen.
    bool AskPath(bool open, QString &path);

    PaletteColors &m_palette;
    QString m_userData;
    QRect m_rcGrid;
    QLineEdit *m_edits[3];
};
