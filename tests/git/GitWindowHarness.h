#pragma once

#include "GitRepositoryFixture.h"

#include "git/GitChangesTab.h"
#include "git/GitToolsModel.h"
#include "git/GitToolsView.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QListView>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionViewItem>
#include <QTest>
#include <gtest/gtest.h>

// The git window over a shown parent, loaded once; counts the calls of its close callback.
struct GitWindowHarness {
    explicit GitWindowHarness(const QString &folder)
    {
        parent.resize(1200, 800);
        parent.show();
        window = GitToolsView::present(&parent, QUrl::fromLocalFile(folder), [this] { ++closings; });
        window->resize(1100, 720);
    }
    ~GitWindowHarness() { delete window.data(); }

    GitToolsModel &model() const { return window->model(); }
    bool idle() const
    {
        return waitUntil([&] { return !model().isWorking(); });
    }
    // Waits for the reload that an operation ends with.
    bool settled() const
    {
        return waitUntil([&] { return !model().isWorking() && !model().isSavingGitIgnore(); });
    }
    GitChangesTab &changes() const { return *window->changesTab(); }
    // Selects the rows of `paths` as a user would, one click and Ctrl-clicks.
    void selectRows(const QStringList &paths) const
    {
        bool first = true;
        for (const QString &path : paths) {
            clickRow(changes().list(), path, first ? Qt::NoModifier : Qt::ControlModifier);
            first = false;
        }
    }
    // Clicks the row of a git window's list whose key is `key`.
    static void clickRow(QListView *list, const QString &key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        list->window()->activateWindow();
        const QModelIndexList found
            = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, key, 1, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << key.toStdString();
        list->scrollTo(found.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualRect(found.first()).center());
    }

    QWidget parent;
    QPointer<GitToolsView> window;
    int closings = 0;
};

// The texts a list's delegate draws for the row whose key is `key`, in the order it draws them: what
// the user reads on that row.
inline QStringList drawnTexts(QListView *list, const QString &key)
{
    // Records the text items it is given and draws nothing else.
    class TextRecorder : public QPaintEngine {
    public:
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override { }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
        void drawPath(const QPainterPath &) override { }
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
        void drawTextItem(const QPointF &, const QTextItem &item) override { texts << item.text(); }
        Type type() const override { return User; }
        QStringList texts;
    };
    class RecordingDevice : public QPaintDevice {
    public:
        QPaintEngine *paintEngine() const override { return &recorder; }
        int metric(PaintDeviceMetric metric) const override
        {
            switch (metric) {
            case PdmDepth:
                return 32;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return int(devicePixelRatioFScale());
            default:
                return 4000;
            }
        }
        mutable TextRecorder recorder;
    };

    const QModelIndexList found
        = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, key, 1, Qt::MatchExactly);
    if (found.size() != 1) {
        ADD_FAILURE() << "no row " << key.toStdString();
        return {};
    }
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.widget = list;
    option.rect = list->visualRect(found.first());
    RecordingDevice device;
    QPainter painter(&device);
    list->itemDelegate()->paint(&painter, option, found.first());
    painter.end();
    return device.recorder.texts;
}

inline QMessageBox *visibleBox(const QString &title)
{
    for (QWidget *widget : QApplication::allWidgets()) {
        auto *box = qobject_cast<QMessageBox *>(widget);
        if (box && box->isVisible() && box->text() == title)
            return box;
    }
    return nullptr;
}

inline void press(QMessageBox *box, const QString &buttonTitle)
{
    ASSERT_TRUE(box);
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == buttonTitle) {
            button->click();
            return;
        }
    }
    FAIL() << "no button " << buttonTitle.toStdString();
}
