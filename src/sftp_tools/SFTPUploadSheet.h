#pragma once

#include "operations/FileConflictPrompt.h"

#include <QDialog>
#include <QList>
#include <QUrl>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;

// The SFTP upload sheet: the user picks local files and folders, one rule for names the server
// already has, and whether uploaded archives are unpacked there. It only gathers the choices: the
// upload button hands them to `onUpload` and closes the sheet; closing or Cancel call nothing.
class SFTPUploadSheet : public QDialog {
    Q_OBJECT

public:
    using UploadAction = std::function<void(const QList<QUrl> &, FileConflictPolicy, bool)>;

    SFTPUploadSheet(const QUrl &remoteFolder, UploadAction onUpload, QWidget *parent = nullptr);

    // Opens a sheet on `window` that deletes itself when it closes.
    static SFTPUploadSheet *present(QWidget *window, const QUrl &remoteFolder, UploadAction onUpload);
    // Takes the window's upload slot: the command palette offers it and the window presents it,
    // one sheet at a time, for the folder of the active pane. Called once at start.
    static void registerWithWindow();

    const QList<QUrl> &sources() const { return m_sources; }
    void setSources(const QList<QUrl> &sources);
    // The rule of the chosen radio button: "replace", "skip", or keepBoth for anything else.
    FileConflictPolicy conflictRule() const;
    void chooseSources();
    void upload();

private:
    void refresh();

    QUrl m_remoteFolder;
    UploadAction m_onUpload;
    QList<QUrl> m_sources;
    QLabel *m_count;
    QLabel *m_names;
    QPushButton *m_choose;
    QButtonGroup *m_conflictChoice;
    QCheckBox *m_extract;
    QPushButton *m_upload;
};
