#pragma once

#include <QWidget>

class AppState;

class OptionsPanelView : public QWidget
{
    Q_OBJECT

public:
    explicit OptionsPanelView(AppState *state, QWidget *parent = nullptr);

private:
    AppState *m_state;
};
