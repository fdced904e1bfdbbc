#pragma once

#include "git/GitRecordListModel.h"
#include "git/GitToolsModel.h"
#include "git/GitViewParts.h"

#include <QItemSelectionModel>
#include <QListView>

// Binds a single-selection list to one of the model's selected keys (a branch's name, a remote's,
// a stash's reference), both ways: a click stores the row's key; a new key, or new rows, select
// its row or none. Row moves while the records change are not the user's choice and are ignored.
template<typename Record>
void bindListSelection(QListView *list, GitRecordListModel<Record> *rows, GitToolsModel &model,
    GitViewParts::TextGetter get, GitViewParts::TextSetter set, GitViewParts::ModelSignal changed)
{
    auto showKey = [list, rows, &model, get] {
        const int row = rows->rowOf((model.*get)());
        if (row < 0)
            list->selectionModel()->clearSelection();
        else
            list->selectionModel()->setCurrentIndex(rows->index(row), QItemSelectionModel::ClearAndSelect);
    };
    QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, list, [list, rows, &model, set] {
        if (rows->isUpdating())
            return;
        const QModelIndexList selected = list->selectionModel()->selectedIndexes();
        (model.*set)(selected.isEmpty() ? QString() : rows->key(selected.first().row()));
    });
    QObject::connect(&model, changed, list, showKey);
    QObject::connect(rows, &QAbstractItemModel::modelReset, list, showKey);
    // The last signals of setRecords(), sent once the keys are in place.
    QObject::connect(rows, &QAbstractItemModel::dataChanged, list, showKey);
    showKey();
}

// Whether the rows of a list share one height: the view then lays out any number of rows from the
// first row's size, rather than asking for every row's, and lays out a long list in batches, so
// that its first rows are drawn before the rest is placed (still a model lookup per row: for
// 20,000 changes a millisecond before the first paint).
enum class GitRowHeights { uniform, varying };

// A list of `rows`, each drawn by a `Delegate`.
template<typename Delegate, typename Record>
QListView *recordList(GitRecordListModel<Record> *rows, GitRowHeights heights, QWidget *parent)
{
    // Rows placed per turn of the event loop: more than a screen holds.
    constexpr int uniformRowsPerBatch = 512;
    auto *list = new QListView(parent);
    list->setModel(rows);
    list->setItemDelegate(new Delegate(list));
    if (heights == GitRowHeights::uniform) {
        list->setUniformItemSizes(true);
        list->setLayoutMode(QListView::Batched);
        list->setBatchSize(uniformRowsPerBatch);
    }
    return list;
}

// A list of one selected row at most, bound to one of the model's keys as by bindListSelection().
template<typename Delegate, typename Record>
QListView *singleSelectionList(GitRecordListModel<Record> *rows, GitRowHeights heights, GitToolsModel &model,
    GitViewParts::TextGetter get, GitViewParts::TextSetter set, GitViewParts::ModelSignal changed, QWidget *parent)
{
    QListView *list = recordList<Delegate>(rows, heights, parent);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    bindListSelection(list, rows, model, get, set, changed);
    return list;
}
