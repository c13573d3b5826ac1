#include "OptionsPanelView.h"

#include "AppState.h"

OptionsPanelView::OptionsPanelView(AppState *state, QWidget *parent)
    : QWidget(parent), m_state(state)
{
}
