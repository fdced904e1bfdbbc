#include "views/window/ContentView.h"

ContentView::ContentView(QWidget *parent)
    : QWidget(parent)
{
}
