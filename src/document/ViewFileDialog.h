#pragma once
// The program's open dialog: the file chooser with a preview beside it. In
// image mode it shows the picture of the selected file; in document mode the
// thumbnail stored in a layout document, or a sign for a document without
// one and for the old generations. The paste-format choice of the design
// view lives here too.

#include "platform/ui/Dialog.h"

#include <QImage>
#include <QString>

class QCheckBox;
class QFileDialog;
class QLabel;

class CViewFileDialog : public ui::Dialog
{
public:
    enum Mode { ImageMode = 0, DocumentMode = 1 };
    // What the preview shows.
    enum Kind { NoPreview = 0, Metafile = 1, Image = 2, OldDocument = 3, DocumentWithoutPreview = 4 };

    // filter: "name|patterns|name|patterns||"; empty in image mode gives the
    // filter of every picture kind.
    CViewFileDialog(const QString &defaultExtension, const QString &fileName, Mode mode, const QString &filter,
                    QWidget *parent = nullptr);
    ~CViewFileDialog() override;

    void SetInitialFolder(const QString &folder);
    // The file chosen (after OK).
    QString GetPathName() const { return m_strPath; }

    // The preview of a file: its kind, and for pictures the picture.
    static int LoadPreview(const QString &path, Mode mode, QImage &picture);
    // A metafile's picture, rendered as it would stand on the screen.
    static int LoadMetafilePreview(const QString &path, QImage &picture);
    // The image filter built in image mode.
    static QString ImageFilter();
    // Qt's name filters of a "name|patterns||" filter.
    static QStringList NameFilters(const QString &filter);

    // The selection changed: the preview is loaded again when next drawn.
    void OnSelChange(const QString &path);
    // The preview switch (check box 1372).
    void SetPreviewOn(bool on);
    bool PreviewOn() const { return m_bPreview; }
    // Loads the preview of the current path when none is held; the kind.
    int EnsurePreview();
    // Draws the preview into rect (the frame's inside).
    void DrawPreview(QPainter &painter, const QRect &frame);

    QFileDialog *FileChooser() const { return m_files; }
    QWidget *PreviewFrame() const { return m_frame; }

private:
    bool m_bPreview = true;
    QString m_strFilter;
    Mode m_nMode;
    QString m_strCurrentPath;
    QString m_strPath;
    QImage m_preview;
    int m_nKind = -1; // -1: not loaded since the selection changed
    QFileDialog *m_files;
    QCheckBox *m_check;
    QWidget *m_frame;
    QLabel *m_info;
};

// "形式を選択": paste as an object (0), a bitmap (1) or a picture (2).
class CPasteModeDialog : public ui::Dialog
{
public:
    CPasteModeDialog(bool hasBitmap, bool hasMetafile, QWidget *parent = nullptr);
    int m_nMode = 0;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    bool m_bBitmap, m_bMetafile;
};
