#include "views/window/ContentView.h"

#include "core/TabsModel.h"
#include "views/window/TabStripView.h"

#include <QVBoxLayout>

ContentView::ContentView(QWidget *parent)
    : ContentView(TabsModel::shared(), parent)
{
}

ContentView::ContentView(TabsModel &tabs, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new TabStripView(tabs, this));
    layout->addStretch(1);
}
