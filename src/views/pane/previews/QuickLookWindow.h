#pragma once

#include "pane/opening/QuickLookController.h"
#include "views/pane/previews/PreviewContent.h"

#include <QWidget>

class QLabel;
class QMediaPlayer;
class QPdfView;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVideoWidget;

// The preview window behind Quick Look: a non-modal window that shows, one at a time, the files
// of QuickLookController. Left and Right step through them, Escape closes it. Each file is read
// and decoded on the thread pool (PreviewContent); a newer file drops the result of an older one.
// A PDF is opened by Qt PDF on the thread pool too; audio and video play through Qt
// Multimedia, and a file its back end cannot play shows its details with the reason. Nothing a
// file holds is run or fetched: HTML shows as text. It opens centred over the active window, inside
// the screen's available area.
class QuickLookWindow final : public QWidget, public QuickLookPanel {
    Q_OBJECT

public:
    explicit QuickLookWindow(QuickLookController &controller = QuickLookController::shared());
    ~QuickLookWindow() override;

    // Makes the shared controller obtain this window (made on first use) as its panel.
    static void registerWithController();

    bool isPanelVisible() const override { return isVisible(); }
    void orderOut() override { hide(); }
    void present() override;
    void reloadData() override;

    int currentIndex() const { return m_index; }
    void step(int delta);
    // What is shown now (the image face keeps its decoded picture); for tests and the benchmark.
    const PreviewContent &content() const { return m_content; }
    int pdfPageCount() const;
    bool isLoading() const { return m_loading; }

Q_SIGNALS:
    // The current file's face is in place and has been painted once.
    void previewPainted();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    void apply(PreviewContent content);
    void showInfo();
    void showMedia();
    void stopMedia();
    QWidget *paintedSurface() const;

    QuickLookController &m_controller;
    int m_index = 0;
    quint64 m_generation = 0;
    bool m_loading = false;
    bool m_awaitingPaint = false;
    PreviewContent m_content;

    QLabel *m_position = nullptr;
    QStackedWidget *m_faces = nullptr;
    QLabel *m_image = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QPdfView *m_pdfView = nullptr;
    QWidget *m_mediaFace = nullptr;
    QVideoWidget *m_video = nullptr;
    QPushButton *m_play = nullptr;
    QLabel *m_mediaStatus = nullptr;
    QMediaPlayer *m_player = nullptr;
    QWidget *m_infoFace = nullptr;
    QLabel *m_infoIcon = nullptr;
    QLabel *m_infoName = nullptr;
    QLabel *m_infoDetails = nullptr;
    QLabel *m_note = nullptr;
};
