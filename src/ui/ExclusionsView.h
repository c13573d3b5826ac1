#pragma once

#include <QWidget>

class AppState;

class ExclusionsView : public QWidget
{
    Q_OBJECT

public:
    explicit ExclusionsView(AppState *state, QWidget *parent = nullptr);

private:
    AppState *m_state;
};
