#include "ExclusionsView.h"

#include "AppState.h"

ExclusionsView::ExclusionsView(AppState *state, QWidget *parent)
    : QWidget(parent), m_state(state)
{
}
