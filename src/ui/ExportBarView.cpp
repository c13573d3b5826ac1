#include "ExportBarView.h"

#include "AppState.h"

ExportBarView::ExportBarView(AppState *state, QWidget *parent)
    : QWidget(parent), m_state(state)
{
}
